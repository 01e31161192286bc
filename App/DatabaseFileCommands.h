#pragma once
// The window's commands about the database package as a file: showing it in
// the file manager, and writing an anonymized copy of it (a developer's
// command: the copy keeps the structure and drops the text, so a database
// that misbehaves can be looked at without its owner's contents).
//
// The copy is staged in a private folder made beside the chosen place (same
// file system, readable by its owner only) and swapped into place in one
// rename once it is complete; whatever stood at the chosen place is removed
// only after that, so a failure at any step leaves it as it was. The chosen
// place may not be the database itself or lie inside it.
//
// GUI thread only.

#include "Platform/Error.h"

#include <QString>
#include <QUrl>

class QWidget;

namespace velloc {

// Codes of the application's domain raised here.
inline constexpr int DatabaseAnonymizeFailedError = 2170;

// Writes the anonymized copy of `sourcePath` at `destinationPath`,
// replacing what is there.
bool writeAnonymizedCopy(const QString& sourcePath, const QString& destinationPath, platform::Error* outError = nullptr);

// Asks where to save (a sheet on `window`), writes the copy, then shows it in
// the file manager; a failure is shown in an alert on the window.
void runAnonymizer(QWidget* window, const QUrl& databaseURL);

// Shows the database selected in the file manager; false when it has no
// file or nothing could show it.
bool showDatabaseInFileManager(const QUrl& databaseURL);

} // namespace velloc
