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
    reader.readWithData(bytes);
    RVAppVersion published;
    const bool taken = RVDistantVersionNotifier::takeDataFromDistantVersionResults(
        reader.getXmlDictionaryRef(), published);

    RVVersion version;
    QChar marker;
    RVDistantVersionNotifier::versionFromVersionString(QString::fromUtf8(bytes), version, marker);

    RVAppVersion latest;
    QList<RVAppVersion> versions;
    if (taken)
        versions << published;
    versions << RVAppVersion();
    RVDistantVersionNotifier::latestVersionFromVersions(versions, latest);
    return 0;
}
