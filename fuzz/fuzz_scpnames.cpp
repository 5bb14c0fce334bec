// A text-protocol request as a remote client writes it: a name, then up to two argument words,
// separated by blanks. Only a name's own text addresses a parameter; the path it gives leads back
// to the same name, also after stepping through "all".
#include "FuzzSupport.h"
#include "RVSCPNameEquivalents.h"

using namespace RVSubscriptionsConstants;

namespace {

// The "all" steps tried for each request: enough to pass a few children, not all 255.
constexpr int kSteps = 4;

void checkRequest(const QString& name, const QString& word1, const QString& word2)
{
    const int id1 = RVChildIDFromSCP(word1);
    const int id2 = RVChildIDFromSCP(word2);
    const RVSCPNameEquivalent* record = RVSCPNameEquivalentForName(name);
    FUZZ_CHECK(!record || record->name == name);

    int kind = -1;
    const RVSCPNameEquivalent* equivalent = nullptr;
    RVProxyParamPath path = RVPPPathForSCPName(name, id1, id2, &kind, &equivalent);
    FUZZ_CHECK(path.isEmpty() == !record);
    if (!record) {
        FUZZ_CHECK(kind == -1 && !equivalent);
        return;
    }
    FUZZ_CHECK(kind == record->kind);
    FUZZ_CHECK(equivalent == ((id1 == 0 || id2 == 0) ? record : nullptr));
    int argument1 = -5;
    int argument2 = -5;
    FUZZ_CHECK(RVSCPNameForPPPath(path, &argument1, &argument2) == name);
    FUZZ_CHECK(argument1 >= -1 && argument2 >= -1);
    for (int step = 0; step < kSteps && equivalent; ++step) {
        RVPPPathIncrement(&path, id1, id2, equivalent);
        FUZZ_CHECK(RVSCPNameForPPPath(path, nullptr, nullptr) == name);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::setUp();
    const QList<QByteArray> words
        = QByteArray(reinterpret_cast<const char*>(data), int(size)).split(' ');
    // The same bytes read as UTF-8 and as Latin-1: the hash sees Latin-1 bytes either way.
    checkRequest(QString::fromUtf8(words.value(0)), QString::fromUtf8(words.value(1)),
        QString::fromUtf8(words.value(2)));
    checkRequest(QString::fromLatin1(words.value(0)), QString::fromLatin1(words.value(1)),
        QString::fromLatin1(words.value(2)));
    return 0;
}
