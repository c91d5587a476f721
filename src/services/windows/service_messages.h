#pragma once
// The services' windows speak through the windows' messages (core/windows/messages.h);
// this name is kept for the files that still include it.
#include "core/windows/messages.h"

namespace zvk::services {

using zvk::askYes;
using zvk::say;

} // namespace zvk::services
