#pragma once
// Opening a web address or a file with the desktop's default program. Only http and https
// addresses with a host, and existing files inside the program's folder (files the
// program wrote), are opened; anything else (other schemes, paths outside the folder,
// command lines) is refused. Nothing goes through a shell.
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace zvk {

// The address to open for a text, or nullopt when the text may not be opened.
std::optional<QUrl> openableUrl(const QString &text, const QString &programFolder);

// Opens the text with QDesktopServices (or `opener`, for tests); false when refused or
// when the desktop could not open it.
bool openSafely(const QString &text, const QString &programFolder,
                const std::function<bool(const QUrl &)> &opener = {});

} // namespace zvk
