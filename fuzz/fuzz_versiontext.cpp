// The remote version description: the reply's XML read as the version downloader reads it, the
// notifier's record taken from the result, and version texts parsed and compared.
#include "FuzzSupport.h"
#include "RVAppVersion.h"
#include "RVDistantVersionNotifier.h"
#include "RVVersion.h"
#include "XmlReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::setUp();
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));

    XmlReader reader;
    const bool read = reader.readWithData(bytes);
    // The downloader refuses a document type; that never changes a document it accepts.
    XmlReader guarded;
    guarded.setRefusesDocumentType(true);
    if (guarded.readWithData(bytes))
        FUZZ_CHECK(read && guarded.getXmlDictionaryRef() == reader.getXmlDictionaryRef());
    RVAppVersion published;
    const bool taken = RVDistantVersionNotifier::takeDataFromDistantVersionResults(
        reader.getXmlDictionaryRef(), published);

    RVVersion version;
    QChar marker;
    RVDistantVersionNotifier::versionFromVersionString(QString::fromUtf8(bytes), version, marker);
    // A published version that is taken is always a valid one.
    if (taken)
        FUZZ_CHECK(RVVersionIsValid(published.version()));

    RVAppVersion latest;
    QList<RVAppVersion> versions;
    if (taken)
        versions << published;
    versions << RVAppVersion();
    RVDistantVersionNotifier::latestVersionFromVersions(versions, latest);
    return 0;
}
