/*
 * Checks how a tree of proxies, containers and parameters is built from the records of a device
 * family, and how it behaves when rebuilt, copied, linked and queried. A test typically makes
 * fresh trees with makeRoot, reaches into them with dotted paths such as "channels.2.gain",
 * changes a value, the card types or the revision, and reads the result back. QPointer guards tell
 * a member that survived a rebuild from one recreated under the same name. The remo flag and the
 * factory table are static and outlive a tree, so a test that changes them depends on their being
 * put back.
 */
#include "ProxyTreeFixture.h"

#include <QPointer>
#include <QSignalSpy>

using namespace RVProxyParamConstants;
using namespace RVFamilyUtils;

namespace {

// A proxy class of a host, with a class name of its own.
class HostProxy : public RVProxy
{
    Q_OBJECT

public:
    using RVProxy::RVProxy;
};

} // namespace

class TestRVProxyTree : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function, also when a failed check made it return early. The flag
    // belongs to the class and not to a tree, so leaving it on would change the members of trees
    // built by later tests.
    void cleanup() { RVProxy::setRemo(false); }
    void cleanupTestCase() { closeTreeLogger(); }

    void zrqRootShape_data()
    {
        // QFETCH finds a column by this name and type at run time, so a renamed column must be
        // renamed in the test function too.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("description");

        // The empty path names the root itself. Its 11 proxies are the children held by its 3
        // containers: 6 inputs, 2 prepros and 3 channels.
        QTest::newRow("root") << ""
                              << "device zrq 0 14 params, 11 proxies, 3 containers";
        QTest::newRow("input") << "inputs.6"
                               << "input zrq 6 2 params, 0 proxies, 0 containers";
        QTest::newRow("preproc") << "prepros.2"
                                 << "preproc zrq 2 3 params, 1 proxies, 0 containers";
        // "eq" is a single sub-proxy, so its path has no number and its child ID reads 0. The 8
        // proxies counted are the bands inside its one container.
        QTest::newRow("eq") << "prepros.1.eq"
                            << "channelEQ zrq 0 0 params, 8 proxies, 1 containers";
        QTest::newRow("band") << "prepros.1.eq.bands.8"
                              << "eqBand zrq 8 6 params, 0 proxies, 0 containers";
        QTest::newRow("channel") << "channels.3"
                                 << "channel zrq 3 11 params, 1 proxies, 0 containers";
        QTest::newRow("compressor") << "channels.2.compressor"
                                    << "dynamic zrq 0 4 params, 0 proxies, 0 containers";
    }

    void zrqRootShape()
    {
        QFETCH(QString, path);
        QFETCH(QString, description);

        const auto root = makeRoot(RVFamilyZrq);
        // The lookup by path and getParamPathFromRootProxy must be inverses: the path that found
        // the proxy has to come back unchanged, the empty one included.
        RVProxy* proxy = root->getProxyForParamPath(RVProxyParamPath(path));
        QVERIFY(proxy);
        QCOMPARE(proxy->getDescription(), description);
        QCOMPARE(proxy->getParamPathFromRootProxy().getStringValue(), path);
        QCOMPARE(proxy->getRootProxy(), root.get());
    }

    void zrqDefaultsFollowTheChild_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("value");

        // Channels 1 and 3 take their default from one descriptor record and channel 2 from
        // another, so a build that ignored the child ID would fail on one of these rows.
        QTest::newRow("channel 1 descriptor") << "channels.1.descriptor" << QVariant("XX00");
        QTest::newRow("channel 2 descriptor") << "channels.2.descriptor" << QVariant("YY00");
        QTest::newRow("channel 3 descriptor") << "channels.3.descriptor" << QVariant("XX00");
        QTest::newRow("gain") << "channels.2.gain" << QVariant(36u);
        QTest::newRow("input name") << "inputs.1.name" << QVariant("Ana L");
        QTest::newRow("band type") << "prepros.2.eq.bands.3.type" << QVariant(1u);
        QTest::newRow("threshold") << "channels.1.compressor.threshold" << QVariant(120u);
        QTest::newRow("firmware text") << "mainFirmwareVersion" << QVariant("2.00");
    }

    void zrqDefaultsFollowTheChild()
    {
        QFETCH(QString, path);
        QFETCH(QVariant, value);

        const auto root = makeRoot(RVFamilyZrq);
        QCOMPARE(expectedAt(*root, path), value);
        // A new parameter starts with its actual value equal to its expected one, so both are
        // compared with the same default.
        QCOMPARE(parameterAt(*root, path)->getValueForType(RVProxyValueTypeActual).value, value);
    }

    void cardTypesSelectParameters()
    {
        // Card types are a set of bits. The "deviceID" record accepts the first bit but not the
        // second, and the size check below shows that the two trees differ by just one parameter.
        const auto withCard = makeRoot(RVFamilyZrq, 0x1);
        const auto withoutCard = makeRoot(RVFamilyZrq, 0x2);
        QVERIFY(withCard->hasMemberNamed(RVPPDeviceID));
        QVERIFY(!withoutCard->hasMemberNamed(RVPPDeviceID));
        QCOMPARE(withoutCard->getParameters().size(), withCard->getParameters().size() - 1);
    }

    void aHostRootIsItsOwnRootOnlyOnceLinked()
    {
        // Built directly and not through makeRoot, so that nothing has linked it yet: it has
        // neither a parent proxy nor a root proxy.
        RVProxy root(RVFamilyZrq, RVProxyTypeDevice, RVPPDevice, nullptr, 0, RVCardTypes(0xFF), 0);
        QCOMPARE(root.getRootProxy(), nullptr);
        // Members built under an unlinked root take the root itself.
        RVProxy* channel = root.getProxyNamed(RVPPChannels, 1);
        QCOMPARE(channel->getRootProxy(), &root);
        QCOMPARE(channel->getProxyNamed(RVPPCompressor, 0)->getRootProxy(), &root);
        QVERIFY(root.getParamPathFromRootProxy().isEmpty());

        // A root is linked by naming itself as root proxy with no parent proxy. From here on
        // getRootProxy returns the root, where it returned null before.
        root.setParentProxyAndRootProxy(nullptr, &root);
        QCOMPARE(root.getRootProxy(), &root);
        QCOMPARE(root.getParameterNamed(RVPPName)->getRootProxy(), &root);
        // A linked tree without a device is not editing online, yet its members already count as
        // ready, because offline editing is enough for that query.
        QVERIFY(!root.isOnlineEditing());
        QVERIFY(channel->isReadyForControlOrOfflineEditing());
    }

    void sharedScopeListsComeFromEveryRecord()
    {
        const auto root = makeRoot(RVFamilyZrq, 0x2);
        RVProxy* channel = root->getProxyNamed(RVPPChannels, 1);
        // Both descriptor records carry "saved", whatever child they are for.
        const RVProxy::ParamNames saved {
            RVPPFrontPanelGain, RVPPGain, RVPPDelay, RVPPInpatch, RVPPDescriptor, RVPPDescriptor};
        // The whole list is compared, so the order of the records and the repeated descriptor
        // count. Removing duplicates or sorting the names would fail here.
        QCOMPARE(channel->getSavedParamNames(), saved);
        // The device list holds "deviceID" although this tree's card types leave it out.
        QVERIFY(root->getSavedParamNames().contains(RVPPDeviceID));
        // Addresses are compared, not contents: trees of one family share a single list object,
        // even when their card types differ. The list must therefore not be owned by a tree.
        QCOMPARE(&root->getLoggedParamNames(), &makeRoot(RVFamilyZrq)->getLoggedParamNames());
        QVERIFY(root->getEditableParamNames().contains(RVPPPassword));
    }

    void revisionChangesDeleteAndRecreateMembers()
    {
        // Revision 5 has the EQ banks container and the channels' "eqOn" and "identifying"
        // members, and revision 4 has none of them. Going down and up again deletes and recreates
        // them.
        const auto root = makeRoot(RVFamilyTarvo, 0xFF, 5);
        RVProxy* channel = root->getProxyNamed(RVPPChannels, 2);
        QVERIFY(root->getContainerNamed(RVPPEQBanks));
        QVERIFY(channel->hasMemberNamed(RVPPEQOn));
        QVERIFY(channel->hasMemberNamed(RVPPIdentifying));
        setExpectedAt(*root, "channels.2.eqOn", 1);
        // The guard turns null if the parameter is deleted, so the comparison after the rebuild
        // proves that the same object stayed and not merely that a "gain" exists.
        QPointer<RVProxyParameter> gain = channel->getParameterNamed(RVPPGain);
        setExpectedAt(*root, "channels.2.gain", 7);
        QSignalSpy will(root.get(), &RVProxy::willUpdateMembers);
        QSignalSpy did(root.get(), &RVProxy::didUpdateMembers);

        root->updateForCardTypeAndRevision(RVCardTypes(0xFF), 4);
        // One rebuild announces itself once on the root, before and after, however many members
        // change further down.
        QCOMPARE(will.count(), 1);
        QCOMPARE(did.count(), 1);
        QVERIFY(!root->getContainerNamed(RVPPEQBanks));
        for (RVProxy* each : root->getProxiesOfContainerNamed(RVPPChannels)) {
            QVERIFY(!each->hasMemberNamed(RVPPEQOn));
            QVERIFY(!each->hasMemberNamed(RVPPIdentifying));
        }
        // "gain" is valid in both revisions, so the rebuild keeps the object and with it the value
        // 7 set by the host.
        QCOMPARE(gain.data(), channel->getParameterNamed(RVPPGain));
        QCOMPARE(expectedAt(*root, "channels.2.gain"), QVariant(7));

        root->updateForCardTypeAndRevision(RVCardTypes(0xFF), 5);
        QVERIFY(root->getContainerNamed(RVPPEQBanks));
        // The 1 set earlier went away with the deleted member. The recreated "eqOn" starts from
        // the default of its record, 0.
        QCOMPARE(expectedAt(*root, "channels.2.eqOn"), QVariant(0u));
        QVERIFY(channel->hasMemberNamed(RVPPIdentifying));

        // Unchanged values rebuild nothing.
        root->updateForCardTypeAndRevision(RVCardTypes(0xFF), 5);
        // The count stays at 2, one for each of the two real revision changes above.
        QCOMPARE(did.count(), 2);
    }

    void remoParametersFollowTheFlagAtTheNextRebuild()
    {
        const auto root = makeRoot(RVFamilyTarvo, 0xFF, 5);
        RVProxy* channel = root->getProxyNamed(RVPPChannels, 1);
        RVProxy* protect = root->getProxyForParamPath(RVProxyParamPath("channels.1.protects.6"));
        QVERIFY(protect);
        QVERIFY(!channel->hasMemberNamed(RVPPDSPOutLevel));
        QVERIFY(protect->getParameters().isEmpty());

        // Setting the flag touches no existing tree, as the next check shows. It is read when
        // members are built.
        RVProxy::setRemo(true);
        QVERIFY(!channel->hasMemberNamed(RVPPDSPOutLevel));
        // The revision has to differ from the current 5, because a call with unchanged values
        // returns without a rebuild and the flag would have no effect.
        root->updateForCardTypeAndRevision(RVCardTypes(0xFF), 6);
        QVERIFY(channel->hasMemberNamed(RVPPDSPOutLevel));
        QVERIFY(channel->hasMemberNamed(RVPPVCAPkLim2Trigger));
        // The protect had no parameters at all before. The rebuild reaches down to it through its
        // channel and gives the new threshold its default.
        QCOMPARE(expectedAt(*root, "channels.1.protects.6.threshold"), QVariant(41943u));
    }

    void childMasksSelectRecordsOfChildren()
    {
        // Child 2 of a container: the record for children 1 and 3 is skipped.
        const auto root = makeRoot(RVFamilyZrq);
        // Record 126 is for children 1 and 3 and record 127 for child 2. Comparing the record
        // itself is stricter than comparing the default it yields.
        QCOMPARE(
            parameterAt(*root, "channels.2.descriptor")->getVariantDescr(), variantRecord(127));
        QCOMPARE(
            parameterAt(*root, "channels.3.descriptor")->getVariantDescr(), variantRecord(126));
        // Child id 0 ignores the masks: the last valid record of the name stays in force.
        RVProxy loose(
            RVFamilyZrq, RVProxyTypeChannel, RVPPChannels, nullptr, 0, RVCardTypes(0xFF), 0);
        QCOMPARE(loose.getParameterNamed(RVPPDescriptor)->getVariantDescr(), variantRecord(127));
    }

    // A record of the name that is invalid for the child, met before the valid one, used to
    // delete the member: the host's value and pointer were lost at every rebuild.
    void rebuildKeepsAMemberWithAValidRecordLaterInThePass()
    {
        const auto root = makeRoot(RVFamilyZrq);
        QPointer<RVProxyParameter> descriptor = parameterAt(*root, "channels.2.descriptor");
        // A value unlike the default "YY00" is needed: a member that was deleted and recreated
        // would show the default and be caught below.
        setExpectedAt(*root, "channels.2.descriptor", "AB12");

        // For child 2 the pass meets record 126 first, which is not valid for it, and then 127,
        // which is. The decision to delete has to wait until the records of the name have been
        // gone through.
        root->updateForCardTypeAndRevision(RVCardTypes(0x1), 3);
        QVERIFY(descriptor);
        QCOMPARE(parameterAt(*root, "channels.2.descriptor"), descriptor.data());
        QCOMPARE(expectedAt(*root, "channels.2.descriptor"), QVariant("AB12"));
        QCOMPARE(descriptor->getVariantDescr(), variantRecord(127));
    }

    // Its copy constructor cleared the parent proxy and then made children that need it.
    void clonedContainerHasItsChildrenAndValues()
    {
        const auto source = makeRoot(RVFamilyZrq);
        setExpectedAt(*source, "channels.2.gain", 50);
        setExpectedAt(*source, "channels.3.descriptor", "ZZ99");
        const auto host = makeRoot(RVFamilyZrq);

        // The one argument serves twice: the host becomes the QObject owner of the copy and also
        // its parent proxy, which the children need in order to be made.
        RVProxyContainer* copy = source->getContainerNamed(RVPPChannels)->clone(host.get());
        QCOMPARE(copy->parent(), host.get());
        QCOMPARE(copy->getParentProxy(), host.get());
        QCOMPARE(copy->getProxies().size(), 3);
        QCOMPARE(copy->getChildCount(), 3);
        QCOMPARE(copy->atID(2)->getExpectedIntValue(RVPPGain, -1), 50);
        QCOMPARE(copy->atID(3)
                     ->getParameterNamed(RVPPDescriptor)
                     ->getValueForType(RVProxyValueTypeExpected)
                     .value,
            QVariant("ZZ99"));
        QCOMPARE(copy->atID(2)->getChildID(), 2);

        // copyFrom keeps the container's own parent proxy.
        RVProxyContainer* own = host->getContainerNamed(RVPPChannels);
        // The host's container already has three children. They take over the values and the count
        // stays at three, so nothing is appended.
        own->copyFrom(source->getContainerNamed(RVPPChannels));
        QCOMPARE(own->getParentProxy(), host.get());
        QCOMPARE(own->getProxies().size(), 3);
        QCOMPARE(own->atID(2)->getExpectedIntValue(RVPPGain, -1), 50);
    }

    void unlinkedContainerCopyGrowsWhenLinked()
    {
        const auto source = makeRoot(RVFamilyZrq);
        RVProxyContainer* channels = source->getContainerNamed(RVPPChannels);
        // Clearing the links gives the clone no parent proxy to inherit.
        channels->setParentProxyAndRootProxy(nullptr, nullptr);
        // A plain QObject can own the clone but cannot act as its parent proxy. It is declared
        // before the copy, so the copy is destroyed first and leaves its owner's child list before
        // the owner goes.
        QObject holder;

        std::unique_ptr<RVProxyContainer> copy(channels->clone(&holder));
        QCOMPARE(copy->getParentProxy(), nullptr);
        QVERIFY(copy->getProxies().isEmpty());

        const auto host = makeRoot(RVFamilyZrq);
        // Linking is the moment the missing children are made, up to the count of three in the
        // container's record.
        copy->setParentProxyAndRootProxy(host.get(), host.get());
        QCOMPARE(copy->getProxies().size(), 3);
        // The parent proxy of a child is the proxy that holds the container, not the container
        // itself.
        QCOMPARE(copy->atID(3)->getParentProxy(), host.get());
    }

    void containerFollowsTheCountOfItsRecord()
    {
        const auto root = makeRoot(RVFamilyZrq);
        RVProxyContainer* channels = root->getContainerNamed(RVPPChannels);
        const RVProxyParamDescr* descr = channels->getParamDescr();
        QPointer<RVProxy> second = channels->atID(2);
        QPointer<RVProxy> third = channels->atID(3);
        setExpectedAt(*root, "channels.2.gain", 60);

        // Shrinking deletes from the end: child 3 goes and its guard turns null, while child 2
        // stays the same object.
        channels->setParamDescrAndVariant(descr, variantRecord(107)); // two children
        QVERIFY(!third);
        QCOMPARE(channels->getChildCount(), 2);
        QCOMPARE(channels->atID(3), nullptr);
        channels->setParamDescrAndVariant(descr, variantRecord(108)); // three again
        QCOMPARE(channels->atID(2), second.data());
        // The surviving child keeps the 60 set by the host, while the third is a new object with
        // the default gain of 36.
        QCOMPARE(channels->atID(2)->getExpectedIntValue(RVPPGain, -1), 60);
        QCOMPARE(channels->atID(3)->getExpectedIntValue(RVPPGain, -1), 36);

        // Child IDs run from 1 to the child count, so 0 and 4 are both outside for three children.
        // Lookups by ID or by index answer null outside their range.
        QCOMPARE(channels->getProxyForID(0), nullptr);
        QCOMPARE(channels->getProxyForID(4), nullptr);
        QCOMPARE(channels->at(-1), nullptr);
        QVERIFY(channels->containsChildProxy(second));
    }

    // copyFrom from itself deleted every member and then copied from the emptied node.
    void copyFromItselfChangesNothing()
    {
        const auto root = makeRoot(RVFamilyZrq);
        setExpectedAt(*root, "channels.2.gain", 12);
        QPointer<RVProxyParameter> gain = parameterAt(*root, "channels.2.gain");
        QPointer<RVProxy> channel = root->getProxyNamed(RVPPChannels, 2);
        // The description of the whole tree serves as a snapshot, so a change in a part that is
        // not checked by name would show up as well.
        const QString before = root->getLongDescription();

        root->copyFrom(*root);
        // The reference and the pointer forms of copyFrom are separate overloads. Each has to
        // notice that source and target are the same node.
        root->getContainerNamed(RVPPChannels)->copyFrom(*root->getContainerNamed(RVPPChannels));
        channel->copyFrom(channel.data());
        gain->copyFrom(*gain);

        QVERIFY(gain);
        QVERIFY(channel);
        QCOMPARE(gain->getParentProxy(), channel.data());
        QCOMPARE(root->getRootProxy(), root.get());
        QCOMPARE(expectedAt(*root, "channels.2.gain"), QVariant(12));
        QCOMPARE(root->getLongDescription(), before);
    }

    void cloneCopiesValuesButNotLinks()
    {
        const auto root = makeRoot(RVFamilyZrq);
        setExpectedAt(*root, "name", "Stage left");
        setExpectedAt(*root, "prepros.2.eq.bands.4.gain", 40);

        // Cloned without an owner, so the unique_ptr alone deletes it. The members exist and hold
        // their values, but their parent proxy stays null until the copy is linked.
        std::unique_ptr<RVProxy> copy(root->clone(nullptr));
        QCOMPARE(copy->getParameterNamed(RVPPName)->getParentProxy(), nullptr);
        QVERIFY(copy->isEqualToProxy(root.get(), RVProxyParamScopeAll));
        QCOMPARE(expectedAt(*copy, "prepros.2.eq.bands.4.gain"), QVariant(40));
        // operator== is stricter than isEqualToProxy: with equal values in the full scope it still
        // tells the clone from its source.
        QVERIFY(!(*copy == *root));

        // Linking the top node is enough. The root proxy is handed down through the containers to
        // parameters several levels below.
        copy->setParentProxyAndRootProxy(nullptr, copy.get());
        QCOMPARE(copy->getParameterNamed(RVPPName)->getParentProxy(), copy.get());
        QCOMPARE(parameterAt(*copy, "prepros.2.eq.bands.4.gain")->getRootProxy(), copy.get());

        setExpectedAt(*copy, "prepros.2.eq.bands.4.gain", 41);
        QVERIFY(!copy->isEqualToProxy(root.get(), RVProxyParamScopeEditable));
        // Meters are not editable.
        setExpectedAt(*copy, "prepros.2.eq.bands.4.gain", 40);
        setExpectedAt(*copy, "inputs.1.level", 200);
        QVERIFY(copy->isEqualToProxyForEditableParams(root.get()));
        QVERIFY(!copy->isEqualToProxy(nullptr, RVProxyParamScopeAll));
    }

    void memberQueries()
    {
        const auto root = makeRoot(RVFamilyZrq);
        const auto other = makeRoot(RVFamilyZrq);

        // The number is a mask of children, with the lowest bit for child 1. 5 is binary 101 and
        // so selects channels 1 and 3.
        const QList<RVProxy*> outer = root->getProxiesNamed(RVPPChannels, 5);
        QCOMPARE(outer.size(), 2);
        QCOMPARE(outer.at(0)->getChildID(), 1);
        QCOMPARE(outer.at(1)->getChildID(), 3);
        QVERIFY(root->getProxyNamed(RVPPChannels, 1)->getProxiesNamed(RVPPChannels, 7).isEmpty());
        // Mask 1 selects one input in each of the two trees, which makes two results.
        QCOMPARE(RVProxy::proxiesNamed({root.get(), other.get()}, RVPPInputs, 1).size(), 2);

        RVProxy* band = root->getProxyForParamPath(RVProxyParamPath("prepros.1.eq.bands.2"));
        // The search goes upwards past the EQ that holds the band until the type matches, and
        // gives null when it passes the root without a match.
        QCOMPARE(band->getParentOfType(RVProxyTypePreproc), root->getProxyNamed(RVPPPrepros, 1));
        QCOMPARE(band->getParentOfType(RVProxyTypeChannel), nullptr);
        QVERIFY(root->hasChildrenOfType(RVProxyTypeEQBand));
        QVERIFY(!root->hasChildrenOfType(RVProxyTypeEQBank));
        // 2 prepros with 8 bands each make 16, so the search goes down through nested containers.
        QCOMPARE(root->getChildrenOfType(RVProxyTypeEQBand).size(), 16);
        // Sub-proxies are searched, proxies held by containers are not.
        QCOMPARE(root->getFirstMemberNamed(RVPPBands, RVProxyTypeChannelEQ), nullptr);
        RVProxy* preproc = root->getProxyNamed(RVPPPrepros, 1);
        QCOMPARE(preproc->getFirstMemberNamed(RVPPBands, RVProxyTypeChannelEQ),
            preproc->getProxyNamed(RVPPEQ, 0)->getContainerNamed(RVPPBands));

        // 14 of the root, 6 inputs with 2, 2 prepros with 3 and 8 bands of 6, and 3 channels with
        // 11 and a compressor of 4: 14 + 12 + 102 + 45 = 173. The EQ adds none of its own.
        QCOMPARE(root->getAllParams().size(), 14 + 6 * 2 + 2 * (3 + 8 * 6) + 3 * (11 + 4));
        QCOMPARE(root->getExpectedIntValue(RVPPSetupMode, -1), 1);
        // The name belongs to a container and not to a parameter, so the caller's fallback comes
        // back. The query for the value below answers with an invalid QVariant instead.
        QCOMPARE(root->getExpectedIntValue(RVPPChannels, -1), -1);
        QCOMPARE(
            root->getValueForParamNamed(RVPPChannels, RVProxyValueTypeExpected).value, QVariant());
        QVERIFY(root->isParamSavedOrEditable(RVPPPassword));
        QVERIFY(!root->isParamSavedOrEditable(RVPPBootMode));
        QVERIFY(root->isExpectedValueForParamNamedEqualTo(RVPPVolume, other.get()));
        // Neither tree has a parameter of this name, and two missing values count as equal.
        QVERIFY(root->isExpectedValueForParamNamedEqualTo(RVPPChannels, other.get()));
        setExpectedAt(*other, "name", "B");
        QVERIFY(!root->isExpectedValueForParamNamedEqualTo(RVPPName, other.get()));
    }

    void hostClassesComeFromTheFactoryTable()
    {
        // The table maps a class name to a function that makes the proxy. The entry must be there
        // before makeRoot, since the tree's channels are made during that call.
        RVProxy::g_RVProxyTable.insert(QStringLiteral("RVChannelProxy"),
            [](RVProxyType type, RVProxyParamName name, RVProxy* parent, int childID,
                QObject* qparent) -> RVProxy* {
                return new HostProxy(type, name, parent, childID, qparent);
            });
        const auto root = makeRoot(RVFamilyZrq);
        // Removed before the first check, because a failing check returns at once and would leave
        // the entry for later tests. The channels already made are not affected.
        RVProxy::g_RVProxyTable.remove(QStringLiteral("RVChannelProxy"));

        RVProxy* channel = root->getProxyNamed(RVPPChannels, 1);
        QVERIFY(qobject_cast<HostProxy*>(channel));
        // The reference form accepts RVProxy itself but no class derived from it, while the two
        // pointer forms accept the derived class too. The input below, which has no table entry,
        // passes the reference form.
        QVERIFY(!RVProxyMember::isProxy(*channel));
        QVERIFY(RVProxyMember::isProxy(channel));
        QVERIFY(RVProxyMember::isProxyBis(channel));
        RVProxy* input = root->getProxyNamed(RVPPInputs, 1);
        QVERIFY(RVProxyMember::isProxy(*input));
        QVERIFY(!RVProxyMember::isContainer(*input));
    }

    void familyAndRevisionKeys()
    {
        // The family goes into the upper 32 bits and the revision into the lower 32. Family 2 with
        // this revision gives 8589934592 + 33619968 = 8623554560, and extracting must return both
        // parts unchanged.
        const quint64 key = RVProxy::familyAndRevision(RVFamilyDedazir2, 33619968u);
        QCOMPARE(key, (quint64(2) << 32) | 33619968u);
        quint32 revision = 0;
        QCOMPARE(RVProxy::extractFamilyAndRevision(key, revision), RVFamilyDedazir2);
        QCOMPARE(revision, 33619968u);
    }
};

// Runs the tests with a QCoreApplication and no GUI. The moc output is included below because
// classes with Q_OBJECT are defined in this source file.
QTEST_GUILESS_MAIN(TestRVProxyTree)
#include "tst_rvproxytree.moc"
