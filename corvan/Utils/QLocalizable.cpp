#include "QLocalizable.h"

#include <QtGlobal>

// Filled at library load; the texts are ASCII source texts for QCoreApplication::translate under
// the context "QLocalizable". "CTXT" is CorvanConstants::kLocalizedContextString, written out
// because static objects of other files may not be built yet.
const QHash<QString, const char*> QLocalizable::k_CorvanLocalizableHash = {
    {QStringLiteral("CTXT"), "QLocalizable"},
    // General words and buttons
    {QStringLiteral("OK"), QT_TRANSLATE_NOOP("QLocalizable", "Ok")},
    {QStringLiteral("YES"), QT_TRANSLATE_NOOP("QLocalizable", "Yes")},
    {QStringLiteral("NO"), QT_TRANSLATE_NOOP("QLocalizable", "No")},
    {QStringLiteral("CANCEL"), QT_TRANSLATE_NOOP("QLocalizable", "Cancel")},
    {QStringLiteral("CONTINUE"), QT_TRANSLATE_NOOP("QLocalizable", "Continue")},
    {QStringLiteral("UNTITLED"), QT_TRANSLATE_NOOP("QLocalizable", "Untitled")},
    {QStringLiteral("CLOSE"), QT_TRANSLATE_NOOP("QLocalizable", "Close")},
    {QStringLiteral("CONFIRM_TITLE"), QT_TRANSLATE_NOOP("QLocalizable", "Confirm?")},
    {QStringLiteral("CONFIRM_FORMAT"), QT_TRANSLATE_NOOP("QLocalizable", "Confirm %1?")},
    {QStringLiteral("CONFIRM_MESSAGE"),
        QT_TRANSLATE_NOOP("QLocalizable",
            "This alert appears because the security mode is active. You can configure the "
            "security mode by going to the Preference menu.")},
    {QStringLiteral("CONFIRM_BUTTON"), QT_TRANSLATE_NOOP("QLocalizable", "Confirm")},
    // Files
    {QStringLiteral("INVALID_PATH"),
        QT_TRANSLATE_NOOP("QLocalizable", "The file path is not valid.")},
    {QStringLiteral("NO_FILE_EXTENSION"),
        QT_TRANSLATE_NOOP("QLocalizable", "The file has no extension.")},
    {QStringLiteral("FILE_NOT_ALLOWED"),
        QT_TRANSLATE_NOOP("QLocalizable", "The file type %1 is not allowed.")},
    {QStringLiteral("NO_FILE"), QT_TRANSLATE_NOOP("QLocalizable", "The file does not exist.")},
    {QStringLiteral("UNSUPPORTED_TYPE"),
        QT_TRANSLATE_NOOP("QLocalizable", "The file type %1 is not supported.")},
    {QStringLiteral("ORVI_TYPE"), QT_TRANSLATE_NOOP("QLocalizable", "ORVI files (*.orvi)")},
    // Save actions and document states
    {QStringLiteral("SAVE"), QT_TRANSLATE_NOOP("QLocalizable", "Save")},
    {QStringLiteral("SAVE_AS"), QT_TRANSLATE_NOOP("QLocalizable", "Save As")},
    {QStringLiteral("EXPORT_AS"), QT_TRANSLATE_NOOP("QLocalizable", "Export As")},
    {QStringLiteral("AUTOSAVE_ELSEWHERE"), QT_TRANSLATE_NOOP("QLocalizable", "Autosave")},
    {QStringLiteral("AUTOSAVE_IN_PLACE"), QT_TRANSLATE_NOOP("QLocalizable", "Autosave in place")},
    {QStringLiteral("AUTOSAVE_AS"), QT_TRANSLATE_NOOP("QLocalizable", "Autosave As")},
    {QStringLiteral("AUTOSAVED"), QT_TRANSLATE_NOOP("QLocalizable", "Autosaved")},
    {QStringLiteral("LAST_OPENED"), QT_TRANSLATE_NOOP("QLocalizable", "Last Opened")},
    {QStringLiteral("LAST_SAVED"), QT_TRANSLATE_NOOP("QLocalizable", "Last Saved")},
    {QStringLiteral("LAST_SAVED_FORMAT"), QT_TRANSLATE_NOOP("QLocalizable", "Last saved %1")},
    {QStringLiteral("NOT_SAVED"), QT_TRANSLATE_NOOP("QLocalizable", "Not saved")},
    // Document messages
    {QStringLiteral("DOC_CHANGES"), QT_TRANSLATE_NOOP("QLocalizable", "Document Changes")},
    {QStringLiteral("DOC_OUTSIDE_CHANGES"),
        QT_TRANSLATE_NOOP("QLocalizable",
            "Outside changes have been detected on the document's file. \nDo you want to update "
            "the document and discard all your current changes or continue ?")},
    {QStringLiteral("DOC_RELOAD"), QT_TRANSLATE_NOOP("QLocalizable", "Reload Document")},
    {QStringLiteral("NO_DOC_FILE"),
        QT_TRANSLATE_NOOP(
            "QLocalizable", "The document's file does not exist or it has been renamed.")},
    {QStringLiteral("DOC_RESTORATION"), QT_TRANSLATE_NOOP("QLocalizable", "Document Restoration")},
    {QStringLiteral("DOC_RESTORATION_ERR"),
        QT_TRANSLATE_NOOP("QLocalizable", "Document Restoration Issue")},
    {QStringLiteral("DOC_RENAME_ERR"), QT_TRANSLATE_NOOP("QLocalizable", "Renaming Issue")},
    {QStringLiteral("DOC_SAVING_ERR"), QT_TRANSLATE_NOOP("QLocalizable", "Saving Issue")},
    {QStringLiteral("DOC_READ_ERR"),
        QT_TRANSLATE_NOOP("QLocalizable", "Error while reading document's on-disk file.")},
    {QStringLiteral("DOC_WRITE_ERR"),
        QT_TRANSLATE_NOOP("QLocalizable", "Error writing to the document's on-disk file.")},
    {QStringLiteral("DOC_SAVE_ERR"),
        QT_TRANSLATE_NOOP("QLocalizable", "An error occured during a %1 operation.")},
    {QStringLiteral("DOC_RECOVERY"), QT_TRANSLATE_NOOP("QLocalizable", "Document Recovery")},
    {QStringLiteral("DOC_RECOVERY_ERR"),
        QT_TRANSLATE_NOOP("QLocalizable", "Error restoring document to %1.")},
    {QStringLiteral("DOC_RECOVERY_MSG"),
        QT_TRANSLATE_NOOP("QLocalizable",
            "An autosaved document from session %1 has been found. \nDo you want to restore the "
            "document ?")},
    {QStringLiteral("UNTITLED_DOC_RECOVERY_MSG"),
        QT_TRANSLATE_NOOP("QLocalizable",
            "An autosaved document from untitled session has been found: %1. \nDo you want to "
            "restore the document ?")},
    {QStringLiteral("DOC_REVERT"),
        QT_TRANSLATE_NOOP("QLocalizable", "Are you sure you want to revert document to %1 ?")},
    {QStringLiteral("CLOSE_CONFIRM"), QT_TRANSLATE_NOOP("QLocalizable", "Close Confirmation")},
    {QStringLiteral("CLOSE_SAVE_CHANGES"),
        QT_TRANSLATE_NOOP("QLocalizable", "Do you want to save your changes to %1")},
    {QStringLiteral("WIN_OPENING_ERR_FORMAT"),
        QT_TRANSLATE_NOOP("QLocalizable",
            "Error on loading window: %1. \nPlease verify that the application has been correctly "
            "installed.")},
    // Network errors
    {QStringLiteral("ERR_NO_INTERNET_OR_SERVER"),
        QT_TRANSLATE_NOOP("QLocalizable",
            "No internet access, remote server error or unknown network-related error")},
    {QStringLiteral("ERR_PROXY"),
        QT_TRANSLATE_NOOP(
            "QLocalizable", "Access to the proxy server denied, not found or unkown")},
    {QStringLiteral("ERR_SERVER_CONTENT"),
        QT_TRANSLATE_NOOP(
            "QLocalizable", "Access to the remote content denied, not found or unkown")},
    {QStringLiteral("ERR_PROTOCOL"), QT_TRANSLATE_NOOP("QLocalizable", "Protocol failure error")},
    {QStringLiteral("ERR_SERVER"), QT_TRANSLATE_NOOP("QLocalizable", "Server side error")},
    {QStringLiteral("ERR_UPLOAD"), QT_TRANSLATE_NOOP("QLocalizable", "Upload failed")},
    {QStringLiteral("ERR_DOWNLOAD"), QT_TRANSLATE_NOOP("QLocalizable", "Download failed")},
};
