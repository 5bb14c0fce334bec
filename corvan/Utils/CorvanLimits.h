#pragma once

#include <QtGlobal>

// Limits and time-outs of the library that its callers do not choose.
namespace CorvanLimits {

// Widest span of addresses an Intel HEX file may cover: a file with records further apart is
// refused rather than turned into a buffer of that size.
inline constexpr int kHexImageMaxBytes = 64 * 1024 * 1024;

// Largest version description and firmware catalogue accepted, counted as they are sent
// (never inflated); the transfer is aborted past them. A catalogue holds a line of a few dozen
// bytes per firmware.
inline constexpr qint64 kVersionDescriptionMaxBytes = 64 * 1024;
inline constexpr qint64 kFirmwareCatalogueMaxBytes = 1024 * 1024;

// Largest firmware file downloaded, counted as sent: the firmware loader takes no image above
// 4 MiB. A longer answer is aborted there.
inline constexpr qint64 kFirmwareFileMaxBytes = 4 * 1024 * 1024;

// Bytes of a file download's body held in memory at a time: the network is read no further
// until they are written.
inline constexpr qint64 kDownloadReadBufferBytes = 256 * 1024;

// A transfer that moves no byte for this long is aborted.
inline constexpr int kTransferStallTimeoutMs = 30000;

// Total size of the log files a log writer keeps once it has moved them aside; the oldest go
// first.
inline constexpr qint64 kLogRotatedMaxBytes = 64 * 1024 * 1024;

// Longest file name the file systems take (Linux and macOS count bytes, NTFS UTF-16 units): the
// names the library makes (backup copies, part files) stay within it.
inline constexpr int kFileNameMaxBytes = 255;

// XmlReader refuses an element nested deeper than this: the result is released recursively, so an
// unbounded depth would exhaust the stack.
inline constexpr int kXmlMaxDepth = 1024;
// XmlReader refuses an element with more attributes than this. Qt's stream reader compares each
// attribute of a start tag with every other before it gives the element, so their cost grows
// with the square of their number (32,000 take seconds); a few hundred is far beyond any element
// the libraries read.
inline constexpr int kXmlMaxAttributes = 256;
// XmlReader refuses a start tag that declares more namespaces than this. A declaration is no
// attribute, but the stream reader looks each element's and each prefixed attribute's namespace up
// through every declaration in scope, one by one: a tag of 20,000 declarations holding 20,000
// elements (560 KB) holds it for 1.5 s, and the time grows with the square of the size.
inline constexpr int kXmlMaxNamespaceDeclarations = 256;
// XmlReader refuses a document type declaration that declares more attributes than this (in all
// its attribute-list declarations): the stream reader compares each declaration with every other,
// and gives an element the defaults declared for it. A parameter entity's declarations count at
// each reference to it, as the stream reader reads them again.
inline constexpr int kXmlMaxAttributeDeclarations = 1024;
// XmlReader refuses a document whose entity references could be read into more characters than
// this floor and so many per character of the document: a few references to a long entity would
// otherwise cost gigabytes.
inline constexpr qint64 kXmlExpansionFloor = 4 * 1024 * 1024;
inline constexpr qint64 kXmlExpansionPerCharacter = 8;

// Records queued for the logger thread and not yet written. Past this many a record is dropped
// and counted, and one line says how many: a flood of records (a device streaming frames while
// everything is logged) cannot pile up without end, nor hold up the program's end. About 1 KB of
// memory each for a frame's line.
inline constexpr int kLogQueueMaxRecords = 10000;

// closeLogger writes the records queued before it for at most this long (the queue's bound
// takes well under that); the rest are dropped and counted.
inline constexpr int kLogCloseDrainMaxMs = 5000;

// A log file's name taken by something else (a link) sends the lines to the first free name of
// the numbered ones beside it, tried up to this many.
inline constexpr int kLogAlternativeNamesMax = 100;

// A flush waits for the logger thread without a deadline, looking this often whether that thread
// has stopped (then its marker is never handled).
inline constexpr int kLogFlushCheckMs = 100;

} // namespace CorvanLimits
