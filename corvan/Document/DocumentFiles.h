#pragma once

#include "CorvanConstants.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

// File steps shared by the documents and their backup copies. Internal to the library.
//
// Document URLs come in two forms: local-file URLs ("file:///…", made here with
// QUrl::fromLocalFile, exact for every name) and URLs made from a path string, whose string form
// is the path. A path is taken back from either form with localPath.
namespace DocumentFiles {

using QError = CorvanConstants::QError;

QString localPath(const QUrl& url);
QUrl urlForLocalPath(const QString& path);

// Empty when url names exactly one absolute local path; otherwise a short reason. A URL made
// from a path string does not name one when its string form differs from the path it holds (a
// '%' text, a '#' or a '?' in the name).
QString exactPathProblem(const QUrl& url);

// True for one plain name inside a folder: not empty, not "." or "..", and without '/', '\\'
// or a control character.
bool isPlainName(const QString& name);
// The file name in url's folder, as a local-file URL.
QUrl siblingUrl(const QUrl& url, const QString& name);

// True when both name the same file (also through links); false when either is empty.
bool isSameFile(const QString& first, const QString& second);
// True when both files exist and hold the same bytes.
bool haveSameContent(const QString& first, const QString& second);

// The data go to a temporary file beside path, renamed over path once complete: on failure the
// file at path stays as it was and no part file is left. A read-only file is written all the
// same (its permissions are widened for the write and put back when it fails).
bool writeFileAtomically(const QString& path, const QByteArray& data, QError** error);
// A copy of source replaces target the same way; missing folders of target are made.
bool copyFileAtomically(const QString& sourcePath, const QString& targetPath, QError** error);
// Renames source to target; refuses a target that exists.
bool renameFile(const QString& sourcePath, const QString& targetPath, QError** error);

} // namespace DocumentFiles
