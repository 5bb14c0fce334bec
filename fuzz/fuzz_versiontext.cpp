// The remote version description: the reply's XML read as the version downloader reads it, the
// notifier's record taken from the result, and version texts parsed and compared. A version
// text that parses is written back through RVVersionString and parses again to the same
// version.
#include "FuzzSupport.h"
#include "RVAppVersion.h"
#include "RVDistantVersionNotifier.h"
#include "RVVersion.h"
#include "XmlReader.h"

namespace {

// What the notifier makes of a text.
RVVersion notifierVersion(const QString& text)
{
    RVVersion version;
    QChar marker;
    RVDistantVersionNotifier::versionFromVersionString(text, version, marker);
    return version;
}

RVVersion autoVersion(const QString& text)
{
    return RVVersionFromString(text, 0);
}

// Parts present from part 0 on, none missing in between.
bool gapless(const RVVersion& version)
{
    return version.mask == 8 || version.mask == 12 || version.mask == 14 || version.mask == 15;
}

// A valid version read by parse is written as a text that parse reads to the same version. The
// text joins the present parts without saying where a part is missing: a version with a gap (a
// letter after part 0 fills part 2) reads back with its parts moved up, as a version without a
// gap, which then keeps to the rule.
void checkWrittenBack(const RVVersion& version, RVVersion (*parse)(const QString&))
{
    if (!RVVersionIsValid(version))
        return;
    const QString text = RVVersionString(version);
    const RVVersion again = parse(text);
    FUZZ_CHECK(RVVersionIsValid(again));
    if (!gapless(version)) {
        FUZZ_CHECK(gapless(again));
        checkWrittenBack(again, parse);
        return;
    }
    FUZZ_CHECK(again.mask == version.mask);
    FUZZ_CHECK(RVVersionCompare(again, version) == 0);
    FUZZ_CHECK(RVVersionString(again) == text);
}

} // namespace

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
    checkWrittenBack(version, notifierVersion);
    checkWrittenBack(autoVersion(QString::fromUtf8(bytes)), autoVersion);
    // A published version that is taken is always a valid one.
    if (taken) {
        FUZZ_CHECK(RVVersionIsValid(published.version()));
        checkWrittenBack(published.version(), notifierVersion);
    }

    RVAppVersion latest;
    QList<RVAppVersion> versions;
    if (taken)
        versions << published;
    versions << RVAppVersion();
    RVDistantVersionNotifier::latestVersionFromVersions(versions, latest);
    return 0;
}
