// What the protocol tables take from the parameter model: names, node kinds and path operations.

#include "RVProxyParamConstants.h"
#include "RVProxyParamPath.h"

#include <QtTest>

using namespace RVProxyParamConstants;

class TestRVProtocolParamServices : public QObject
{
    Q_OBJECT

private slots:
    void namesAndKindsHoldTheirValues()
    {
        QCOMPARE(int(RVPPChannels), 6);
        QCOMPARE(int(RVPPGain), 89);
        QCOMPARE(int(RVPPUnknown), 0xFFFF);
        QCOMPARE(int(RVPPDevice), 0xFFFC);
        QCOMPARE(int(RVPPParent), 0xFFFD);
        // The enum has to stay 32 bits wide, although the values checked above would fit in 16.
        QCOMPARE(sizeof(RVProxyParamName), sizeof(qint32));
        QCOMPARE(*RVProxyParamKeyFromName(RVPPSceneNumber), QStringLiteral("sceneNumber"));
        QCOMPARE(*RVProxyParamKeyFromName(RVPPSetupNumber), QStringLiteral("setupNumber"));
        QCOMPARE(*RVProxyParamKeyFromName(RVPPGPIOMode), QStringLiteral("gpioMode"));

        QCOMPARE(int(RVProxyTypeDevice), 0);
        QCOMPARE(int(RVProxyTypeInput), 1);
        QCOMPARE(int(RVProxyTypePreproc), 2);
        QCOMPARE(int(RVProxyTypeChannel), 3);
        QCOMPARE(int(RVProxyTypeEQBand), 6);
        QCOMPARE(int(RVProxyTypeGPIO), 11);
    }

    void createdPathsHaveTheirTexts()
    {
        // The arguments alternate between a name and the id of the child below it, and -1 ends the
        // list. An id of 0 puts no number in the text, so mute ends without one.
        const RVProxyParamPath mute
            = RVProxyParamPath::RVPPathCreate(RVPPChannels, 1, RVPPMute, 0, -1);
        QCOMPARE(mute.getStringValue(), QStringLiteral("channels.1.mute"));
        QCOMPARE(RVProxyParamPath::RVPPathFromKeyPath(QStringLiteral("channels.1.mute")), mute);
        // Here -1 stands where an id would, and the path still ends cleanly after two names.
        const RVProxyParamPath level
            = RVProxyParamPath::RVPPathCreate(RVPPInputs, 8, RVPPLevel, -1);
        QCOMPARE(level.getStringValue(), QStringLiteral("inputs.8.level"));
        QCOMPARE(level.count(), 2);
        QCOMPARE(level.getName(1), RVPPLevel);
        // Reading past the last name is allowed: index 2 of a two-name path gives RVPPUnknown, and
        // the id there is 0.
        QCOMPARE(level.getName(2), RVPPUnknown);
        QCOMPARE(level.getIdForNext(0), 8);
        QCOMPARE(level.getIdForNext(2), 0);
        QCOMPARE(level.getLastName(), RVPPLevel);
        QCOMPARE(RVProxyParamPath().getLastName(), RVPPUnknown);
        QCOMPARE(RVProxyParamPath().count(), 0);
        QCOMPARE(RVProxyParamPath::RVPPathCreate(RVPPStandBy, 0, -1).getStringValue(),
            QStringLiteral("standBy"));

        const RVProxyParamName names[] = {RVPPEQBanks, RVPPOutputEQs, RVPPBands, RVPPGain};
        const int ids[] = {0, 3, 1, 0};
        // The arrays carry no end marker, so the length is passed. ids[i] belongs to names[i]: 3
        // follows channelsBands and 1 follows bands, while the zeros leave no number.
        const RVProxyParamPath band = RVProxyParamPath::initWithParamsAndIdForNexts(names, ids, 4);
        QVERIFY(!band.idsAreMasks());
        QCOMPARE(band.getStringValue(), QStringLiteral("eqBanks.channelsBands.3.bands.1.gain"));

        // 0xA is binary 1010, where bit n - 1 stands for child n, so it selects children 2 and 4.
        // The text prints the mask in decimal, as 10, behind a prefix that keeps it apart from
        // child 10.
        const RVProxyParamPath masks
            = RVProxyParamPath::RVPPathMaskCreate(RVPPChannels, 0xA, RVPPMute, 0, -1);
        QVERIFY(masks.idsAreMasks());
        QCOMPARE(masks.getStringValue(), QStringLiteral("mask:channels.10.mute"));
        QCOMPARE(masks.getIdForNext(0), 0xA);
    }

    void incrementOnMaskPathMovesTheLowestChild()
    {
        RVProxyParamPath masks
            = RVProxyParamPath::RVPPathMaskCreate(RVPPChannels, 0xA, RVPPMute, 0, -1);
        const QString before = masks.getStringValue();
        // Children 2 and 4: the lowest, 2, moves to 3, stored as a one-bit mask.
        masks.incrementIdForNext(0, 1, 1, 255);
        // Bit 2 stands for child 3. Child 4 is gone from the mask, because the result holds the
        // moved child alone.
        QCOMPARE(masks.getIdForNext(0), 0x4);
        // The text was already read once before the change, so this fails if an old text is handed
        // out again.
        QVERIFY(masks.getStringValue() != before);
        // 3 + 10 is limited to the maximum of 4, which is stored as bit 3, or 0x8.
        masks.incrementIdForNext(0, 10, 1, 4);
        QCOMPARE(masks.getIdForNext(0), 0x8);
        // Index 5 lies beyond this two-name path, so the call has to leave it as it was.
        masks.incrementIdForNext(5, 1, 1, 255);
        QCOMPARE(masks.getIdForNext(0), 0x8);

        // Plain ids are limited to the same kind of range: 254 goes to 255 and stays there, and
        // 255 - 300 stops at 1.
        RVProxyParamPath ids = RVProxyParamPath::RVPPathCreate(RVPPChannels, 254, RVPPMute, 0, -1);
        ids.incrementIdForNext(0, 1, 1, 255);
        QCOMPARE(ids.getIdForNext(0), 255);
        ids.incrementIdForNext(0, 1, 1, 255);
        QCOMPARE(ids.getIdForNext(0), 255);
        ids.incrementIdForNext(0, -300, 1, 255);
        QCOMPARE(ids.getIdForNext(0), 1);
    }
};

QTEST_MAIN(TestRVProtocolParamServices)
#include "tst_rvprotocolparamservices.moc"
