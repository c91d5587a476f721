#pragma once
// The online services' windows in the start-up sequence: the mass download, the
// external-services window and the connecting box; the first of them also links the
// callbooks to the main window.
namespace zvk {
class WindowFactories;
namespace services {
void registerWindows(WindowFactories &factories);
} // namespace services
} // namespace zvk
