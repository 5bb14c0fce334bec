/*
 * Checks how a proxy tree turns parameter paths into members and members back into paths. Each
 * test builds its own tree with makeRoot, resolves paths from the root or from a proxy inside it,
 * and compares the outcome as path text or member pointers. Plain paths lead to one member at
 * most, while mask paths read their ids as bit sets and may lead to several, through a returned
 * list and through a callback that must agree with it. Later tests cover long paths, the expansion
 * of a path over sibling children, and paths relative to an ancestor.
 */
#include "ProxyTreeFixture.h"

#include <QRegularExpression>
#include <QSet>

using namespace RVProxyParamConstants;
using namespace RVFamilyUtils;

namespace {

// Marks "no member" in the data rows. Empty text cannot serve for this, because it is the path of
// the root itself, as the "empty path" row expects.
const QString kNothing = QStringLiteral("null");

QStringList texts(const QVector<RVProxyParamPath>& paths)
{
    QStringList result;
    for (const RVProxyParamPath& path : paths)
        result << path.getStringValue();
    return result;
}

// Identifies a member by its path from the root, wherever the walk began, so that a row can state
// the expected member as text. A null member becomes kNothing and is never dereferenced.
QString pathOf(const RVProxyMember* member)
{
    return member ? member->getParamPathFromRootProxy().getStringValue() : kNothing;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row, and cleanupTestCase runs once after the last test.
class TestRVProxyPaths : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { closeTreeLogger(); }

    // "start" is the proxy that is asked, "found" the path from the root of the member expected,
    // and "warning" a message that must be logged, or empty text if the row demands none.
    void singleResolution_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("found");
        QTest::addColumn<QString>("warning");

        QTest::newRow("empty path") << ""
                                    << ""
                                    << ""
                                    << "";
        QTest::newRow("container") << ""
                                   << "channels"
                                   << "channels"
                                   << "";
        QTest::newRow("child") << ""
                               << "channels.2"
                               << "channels.2"
                               << "";
        QTest::newRow("missing child") << ""
                                       << "channels.9" << kNothing << "";
        QTest::newRow("parameter") << ""
                                   << "channels.2.gain"
                                   << "channels.2.gain"
                                   << "";
        QTest::newRow("sub-proxy") << ""
                                   << "channels.3.compressor.ratio"
                                   << "channels.3.compressor.ratio"
                                   << "";
        // Mask 6 is binary 110, ids 2 and 3. Where only one member can be returned, the lower id
        // is taken, so channel 2 is found.
        QTest::newRow("lowest id of a mask") << ""
                                             << "mask:channels.6.gain"
                                             << "channels.2.gain"
                                             << "";
        QTest::newRow("missing parameter") << ""
                                           << "channels.1.volume" << kNothing << "";
        // A parameter has no members below it, so the walk fails at "level". The message gives the
        // whole path, but names the proxy the walk had reached, the channel, and not the root.
        QTest::newRow("past a parameter")
            << ""
            << "channels.2.gain.level" << kNothing
            << "RVProxy, getMemberForParamPath: error with path: channels.2.gain.level in proxy: "
               "channel zrq";
        // Id 0 means "no id", which is why the message prints channels.gain. Without an id the
        // walk has no child in which to look for the gain.
        QTest::newRow("container without id")
            << ""
            << "channels.0.gain" << kNothing
            << "RVProxy, getMemberForParamPath: error with path: channels.gain in proxy: device "
               "zrq";
        // The root has no parent to step to, so the walk ends there. A "device" step from the
        // root, in the next row, stays at the root and finds its name.
        QTest::newRow("parent of the root") << ""
                                            << "parent.name" << kNothing << "";
        QTest::newRow("device of the root") << ""
                                            << "device.name"
                                            << "name"
                                            << "";
        // One parent step leads from channel 2 straight to the device: the channels container
        // between them does not count as a step.
        QTest::newRow("parent") << "channels.2"
                                << "parent.inputs.3"
                                << "inputs.3"
                                << "";
        QTest::newRow("device") << "prepros.1.eq.bands.2"
                                << "device.channels.1.gain"
                                << "channels.1.gain"
                                << "";
        // "parent" and "device" only move the walk along. A path that ends with one of them names
        // no member, even though the proxy it moves to exists.
        QTest::newRow("parent last") << "channels.2"
                                     << "parent" << kNothing << "";
        QTest::newRow("device last") << "channels.2"
                                     << "device" << kNothing << "";
    }

    void singleResolution()
    {
        QFETCH(QString, start);
        QFETCH(QString, path);
        QFETCH(QString, found);
        QFETCH(QString, warning);

        const auto root = makeRoot(RVFamilyZrq);
        // An empty start resolves to the root itself, so rows that begin there need no case of
        // their own.
        RVProxy* proxy = root->getProxyForParamPath(RVProxyParamPath(start));
        QVERIFY(proxy);
        // Once for each of the two resolutions below.
        for (int i = 0; !warning.isEmpty() && i < 2; ++i)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        const RVProxyMember* member = proxy->getMemberForParamPath(RVProxyParamPath(path));
        QCOMPARE(pathOf(member), found);
        QCOMPARE(proxy->hasMemberForParamPath(RVProxyParamPath(path)), found != kNothing);
    }

    // The typed lookups filter by kind: a parameter path gives no proxy and a proxy path gives no
    // parameter, in both cases a null pointer.
    void typedResolution()
    {
        const auto root = makeRoot(RVFamilyZrq);
        const RVProxyParamPath gain("channels.1.gain");
        QCOMPARE(root->getParameterForParamPath(gain), root->getMemberForParamPathConst(gain));
        QCOMPARE(root->getProxyForParamPath(gain), nullptr);
        QCOMPARE(root->getParameterForParamPath(RVProxyParamPath("channels.1")), nullptr);
        QCOMPARE(root->getValueForParamPath(gain, RVProxyValueTypeDefault).value, QVariant(36u));
        // A container holds no value of its own, so asking for one gives a null variant.
        QVERIFY(root->getValueForParamPath(RVProxyParamPath("channels"), RVProxyValueTypeExpected)
                    .value.isNull());
    }

    // Bit n - 1 of a mask stands for id n: mask 5 is binary 101 and selects ids 1 and 3. The
    // expected lists also fix the order, with lower ids first and the outer container varying
    // slowest.
    void maskPathsGiveConcretePaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("paths");

        QTest::newRow("mask 5") << "mask:channels.5.gain"
                                << QStringList({"channels.1.gain", "channels.3.gain"});
        // Id 3 written back must not read as the mask of ids 1 and 2.
        QTest::newRow("child 3 alone")
            << "mask:channels.4.descriptor" << QStringList({"channels.3.descriptor"});
        // The inner mask is read again for every outer child.
        QTest::newRow("nested") << "mask:prepros.3.eq.bands.6.gain"
                                << QStringList({"prepros.1.eq.bands.2.gain",
                                       "prepros.1.eq.bands.3.gain", "prepros.2.eq.bands.2.gain",
                                       "prepros.2.eq.bands.3.gain"});
        QTest::newRow("proxies") << "mask:inputs.3" << QStringList({"inputs.1", "inputs.2"});
        // The device step is kept in the concrete paths, so they can be resolved from the same
        // starting proxy as the mask path. Mask 6 selects channels 2 and 3.
        QTest::newRow("from the device")
            << "mask:device.channels.6.compressor.on"
            << QStringList({"device.channels.2.compressor.on", "device.channels.3.compressor.on"});
        // Mask 8 is binary 1000 and selects id 4 alone. This tree has three channels, so the
        // result is empty.
        QTest::newRow("no child in the mask") << "mask:channels.8.gain" << QStringList();
    }

    void maskPathsGiveConcretePaths()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, paths);

        const auto root = makeRoot(RVFamilyZrq);
        const RVProxyParamPath maskPath(path);
        QVERIFY(maskPath.idsAreMasks());

        QVector<RVProxyParamPath> concrete;
        // The returned members and the concrete paths are parallel lists: entry i of one belongs
        // to entry i of the other.
        const QVector<RVProxyMember*> members = root->getMembersForParamPath(maskPath, &concrete);
        QCOMPARE(texts(concrete), paths);
        QCOMPARE(members.size(), paths.size());
        for (int i = 0; i < concrete.size(); ++i) {
            QVERIFY(!concrete.at(i).idsAreMasks());
            // Resolving a concrete path as a plain one must lead back to the very same member
            // object.
            QCOMPARE(members.at(i), root->getMemberForParamPath(concrete.at(i)));
        }

        QStringList enumerated;
        root->enumerateMembersForParamPath(
            maskPath, [&](const RVProxyParamPath& each, RVProxyMember* member, bool*) {
                enumerated << each.getStringValue();
                // A failed comparison returns from the lambda only. The walk goes on, but the
                // failure is still recorded against the test.
                QCOMPARE(member, root->getMemberForParamPath(each));
            });
        QCOMPARE(enumerated, paths);
    }

    void plainPathsGiveTheOneMember()
    {
        const auto root = makeRoot(RVFamilyZrq);
        const RVProxyParamPath gain("channels.2.gain");
        QVector<RVProxyParamPath> concrete;
        QCOMPARE(root->getMembersForParamPath(gain, &concrete),
            QVector<RVProxyMember*>({root->getMemberForParamPath(gain)}));
        // The list of concrete paths is filled for mask paths. For a plain path it stays empty,
        // since the caller already holds the one path that applies, whereas the callback below
        // does receive it.
        QVERIFY(concrete.isEmpty());

        int calls = 0;
        root->enumerateMembersForParamPath(
            gain, [&](const RVProxyParamPath& each, RVProxyMember*, bool*) {
                ++calls;
                QCOMPARE(each, gain);
            });
        QCOMPARE(calls, 1);
        // There is no channel 4 here, so the callback is not called and the count stays at 1.
        root->enumerateMembersForParamPath(RVProxyParamPath("channels.4.gain"),
            [&](const RVProxyParamPath&, RVProxyMember*, bool*) { ++calls; });
        QCOMPARE(calls, 1);
    }

    // The path used matches 2 preprocs with 8 bands each, 16 calls if nothing stops it. Call 8 is
    // band 8 of the first preproc, and call 11 is band 3 of the second.
    void stoppingEndsTheWholeWalk_data()
    {
        QTest::addColumn<int>("stopAt");
        QTest::newRow("first call") << 1;
        QTest::newRow("last band of the first channel") << 8;
        QTest::newRow("inside the second channel") << 11;
    }

    void stoppingEndsTheWholeWalk()
    {
        QFETCH(int, stopAt);

        const auto root = makeRoot(RVFamilyZrq);
        int calls = 0;
        root->enumerateMembersForParamPath(RVProxyParamPath("mask:prepros.3.eq.bands.255.gain"),
            [&](const RVProxyParamPath&, RVProxyMember*, bool* stop) {
                // The stop flag has to end the outer loop as well as the inner one. If it left
                // only the bands of the current preproc, stopping at call 1 would still give 8
                // more calls for the second preproc, 9 in all.
                if (++calls == stopAt)
                    *stop = true;
            });
        QCOMPARE(calls, stopAt);
    }

    // A "parent" or "device" step of a mask path continued at a missing proxy.
    void maskWalkEndsAtAMissingParentOrRoot()
    {
        const auto root = makeRoot(RVFamilyZrq);
        RVProxy unlinked(
            RVFamilyZrq, RVProxyTypeDevice, RVPPDevice, nullptr, 0, RVCardTypes(0xFF), 0);
        // The trailing -1 ends the argument list. "parent" takes no id, and the 1 after the
        // channels is a mask that selects channel 1.
        const RVProxyParamPath toParent
            = RVProxyParamPath::RVPPathMaskCreate(RVPPParent, RVPPChannels, 1, RVPPGain, -1);
        const RVProxyParamPath toDevice
            = RVProxyParamPath::RVPPathMaskCreate(RVPPDevice, RVPPChannels, 1, RVPPGain, -1);

        QVector<RVProxyParamPath> concrete;
        QVERIFY(root->getMembersForParamPath(toParent, &concrete).isEmpty());
        QVERIFY(unlinked.getMembersForParamPath(toDevice, &concrete).isEmpty());
        QVERIFY(concrete.isEmpty());
        int calls = 0;
        const auto count = [&](const RVProxyParamPath&, RVProxyMember*, bool*) { ++calls; };
        root->enumerateMembersForParamPath(toParent, count);
        unlinked.enumerateMembersForParamPath(toDevice, count);
        QCOMPARE(calls, 0);

        // The same paths do find a member when their first step has somewhere to go. This shows
        // that the empty results above come from the missing proxy and not from badly built paths.
        QCOMPARE(root->getMembersForParamPath(toDevice).size(), 1);
        RVProxy* channel = root->getProxyNamed(RVPPChannels, 2);
        QCOMPARE(channel->getMembersForParamPath(toParent),
            QVector<RVProxyMember*>({parameterAt(*root, "channels.1.gain")}));
    }

    // "device" steps go back to the root: 63 of them and "name" make a path at the limit.
    void pathsAtTheComponentLimit()
    {
        const auto root = makeRoot(RVFamilyZrq);
        RVProxy* channel = root->getProxyNamed(RVPPChannels, 2);
        RVProxyMember* name = parameterAt(*root, "name");
        const QString steps = QStringLiteral("device.").repeated(63);

        const RVProxyParamPath atLimit(steps + QStringLiteral("name"));
        QCOMPARE(atLimit.count(), 64);
        QCOMPARE(channel->getMemberForParamPath(atLimit), name);
        // The "mask:" prefix is not a component, so this path also has exactly 64.
        const RVProxyParamPath maskAtLimit(
            QStringLiteral("mask:") + steps + QStringLiteral("name"));
        QCOMPARE(channel->getMembersForParamPath(maskAtLimit), QVector<RVProxyMember*>({name}));
        int calls = 0;
        channel->enumerateMembersForParamPath(
            maskAtLimit, [&](const RVProxyParamPath&, RVProxyMember* member, bool*) {
                calls += member == name;
            });
        QCOMPARE(calls, 1);

        // Registered before the path is built, because the warning is logged while the text is
        // read: 63 steps plus "device" and "name" make 65 components.
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(QStringLiteral(
                "^RVProxyParamPath, append: invalid path: more than 64 components: device\\.")));
        const RVProxyParamPath pastLimit(steps + QStringLiteral("device.name"));
        QCOMPARE(channel->getMemberForParamPath(pastLimit), nullptr);
        QVERIFY(channel->getMembersForParamPath(pastLimit).isEmpty());
    }

    // Built component by component, far past any real path: the walks take no stack per
    // component.
    void veryLongPathsWalkWithoutRecursion()
    {
        // Large enough that a walk calling itself once per component would be likely to exhaust
        // the stack.
        constexpr int kSteps = 200000;
        const auto root = makeRoot(RVFamilyZrq);
        // Begins with an empty mask path, as -1 ends the list at once. Components appended one by
        // one may go past 64, which the id read back at index 200000 confirms.
        RVProxyParamPath path = RVProxyParamPath::RVPPathMaskCreate(-1);
        for (int i = 0; i < kSteps; ++i)
            path.append(RVPPDevice, 0);
        path.append(RVPPChannels, 5);
        path.append(RVPPGain, 0);

        QVector<RVProxyParamPath> concrete;
        const QVector<RVProxyMember*> members = root->getMembersForParamPath(path, &concrete);
        QCOMPARE(members,
            QVector<RVProxyMember*>(
                {parameterAt(*root, "channels.1.gain"), parameterAt(*root, "channels.3.gain")}));
        QCOMPARE(concrete.size(), 2);
        // Indexes start at 0, so the device steps occupy 0 to 199999 and index kSteps is the
        // channels step. Its mask 5 has been replaced by the id of the second match, 3.
        QCOMPARE(concrete.at(1).getIdForNext(kSteps), 3);

        QList<int> ids;
        root->enumerateMembersForParamPath(
            path, [&](const RVProxyParamPath& each, RVProxyMember*, bool* stop) {
                ids << each.getIdForNext(kSteps);
                *stop = true;
            });
        QCOMPARE(ids, QList<int>({1}));

        // Expansion disregards the mask and lists all three channels, where the walks above
        // matched two.
        const QVector<RVProxyParamPath> expanded
            = root->expandedParamPathsForChildlessParamPath(path);
        QCOMPARE(expanded.size(), 3);
        QCOMPARE(expanded.at(2).getIdForNext(kSteps), 3);
    }

    void expansionOfChildlessPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("paths");

        QTest::newRow("every channel")
            << "channels.1.gain"
            << QStringList({"channels.1.gain", "channels.2.gain", "channels.3.gain"});
        // The id 2 is neither a filter nor a starting point: the result still begins with preproc
        // 1.
        QTest::newRow("ids ignored")
            << "prepros.2.eqOn" << QStringList({"prepros.1.eqOn", "prepros.2.eqOn"});
        // The last name is not looked up in the tree. The containers on the way decide how many
        // paths come out, so even an unknown parameter is expanded.
        QTest::newRow("unknown parameter")
            << "channels.1.unknown"
            << QStringList({"channels.1.unknown", "channels.2.unknown", "channels.3.unknown"});
        QTest::newRow("device parameter") << "name" << QStringList({"name"});
    }

    void expansionOfChildlessPaths()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, paths);

        const auto root = makeRoot(RVFamilyZrq);
        QCOMPARE(
            texts(root->expandedParamPathsForChildlessParamPath(RVProxyParamPath(path))), paths);
        // Nested containers multiply: 2 preprocs with 8 bands each give 16 paths.
        QCOMPARE(root->expandedParamPathsForChildlessParamPath(
                         RVProxyParamPath("prepros.1.eq.bands.1.gain"))
                     .size(),
            16);
    }

    void expansionMergesFamilies()
    {
        const auto zrq = makeRoot(RVFamilyZrq);
        const auto tarvo = makeRoot(RVFamilyTarvo);
        const QList<RVProxyParamPathAndFamily> expanded = RVProxy::expandedParamPathsAndFamilies(
            {RVProxyParamPath("channels.1.gain"), RVProxyParamPath("inputs.1.level")},
            {zrq.get(), tarvo.get()});

        const int both = int(RVFamilyMask(RVFamilyZrq) | RVFamilyMask(RVFamilyTarvo));
        const int tarvoOnly = int(RVFamilyMask(RVFamilyTarvo));
        // The larger tree decides each count: 4 channels and 8 inputs, against 3 and 6 in the
        // other. Indexes 0 to 3 are the channels and 4 to 11 the inputs, so index 9 is input 6. A
        // path that both trees have appears once, with both family bits set.
        QCOMPARE(expanded.size(), 4 + 8);
        QCOMPARE(expanded.at(0).path.getStringValue(), QStringLiteral("channels.1.gain"));
        QCOMPARE(expanded.at(0).family, both);
        QCOMPARE(expanded.at(3).path.getStringValue(), QStringLiteral("channels.4.gain"));
        QCOMPARE(expanded.at(3).family, tarvoOnly);
        QCOMPARE(expanded.at(9).path.getStringValue(), QStringLiteral("inputs.6.level"));
        QCOMPARE(expanded.at(9).family, both);
        QCOMPARE(expanded.at(11).family, tarvoOnly);

        // Relative to a channel: paths elsewhere in the tree are left out.
        RVProxy* channel = zrq->getProxyNamed(RVPPChannels, 2);
        // The id 3 does not matter although the proxy asked is channel 2: the part below the
        // channel is what remains.
        const QList<RVProxyParamPathAndFamily> relative = RVProxy::expandedParamPathsAndFamilies(
            {RVProxyParamPath("channels.3.compressor.ratio"), RVProxyParamPath("inputs.1.level")},
            {channel});
        QCOMPARE(relative.size(), 1);
        QCOMPARE(relative.at(0).path.getStringValue(), QStringLiteral("compressor.ratio"));
    }

    void pathsFromAncestors()
    {
        const auto root = makeRoot(RVFamilyZrq);
        RVProxy* band = root->getProxyForParamPath(RVProxyParamPath("prepros.1.eq.bands.2"));

        QCOMPARE(band->getParamPathFromProxyOfType(RVProxyTypePreproc).getStringValue(),
            QStringLiteral("eq.bands.2"));
        // No channel lies above a band, so the path goes through the device instead. It can then
        // be followed from any proxy in the tree.
        QCOMPARE(band->getParamPathFromProxyOfType(RVProxyTypeChannel).getStringValue(),
            QStringLiteral("device.prepros.1.eq.bands.2"));
        // The band is of the requested type itself, so nothing is left to walk and the path is
        // empty.
        QVERIFY(band->getParamPathFromProxyOfType(RVProxyTypeEQBand).isEmpty());
        QCOMPARE(band->getParamPathFromProxyOfType(RVProxyTypePreproc, RVPPGain).getStringValue(),
            QStringLiteral("eq.bands.2.gain"));
        QCOMPARE(band->getParamPathFromProxyOfType(RVProxyTypeEQBand, RVPPGain),
            RVProxyParamPath("gain"));

        bool ok = false;
        // Only the kinds of the steps have to match, not their ids: band 5 of preproc 2 still
        // gives "Q" relative to band 2 of preproc 1.
        QCOMPARE(band->getRelativeParamPath(RVProxyParamPath("prepros.2.eq.bands.5.Q"), &ok),
            RVProxyParamPath("Q"));
        QVERIFY(ok);
        // ok is still true from the call before, so this also proves that a failure resets it.
        band->getRelativeParamPath(RVProxyParamPath("channels.1.gain"), &ok);
        QVERIFY(!ok);
        QCOMPARE(root->getRelativeParamPath(RVProxyParamPath("channels.1.gain"), &ok),
            RVProxyParamPath("channels.1.gain"));
        QVERIFY(ok);

        QCOMPARE(root->willRegisterUndoForParamName(RVPPGain),
            QVector<RVProxyParamPath>({RVProxyParamPath("gain")}));
    }

    void pathsOfAScope()
    {
        const auto root = makeRoot(RVFamilyZrq);
        const QList<RVProxyParamPath> logged
            = root->getParamPathsWithScopes(RVProxyParamScopeLogged);
        // Ties in the order: compared as a set.
        QSet<QString> found;
        for (const RVProxyParamPath& path : logged)
            found.insert(path.getStringValue());
        // A set drops duplicates, so equal sizes mean that no path is listed twice.
        QCOMPARE(found.size(), logged.size());
        // The factors follow the child counts of this tree, with 6 inputs, 2 preprocs and 3
        // channels, and add up to 39. The scope is chosen per parameter: a compressor's "on" is
        // logged while its "ratio" is not.
        QCOMPARE(logged.size(), 2 + 6 + 2 * 2 + 3 * 8 + 3);
        QVERIFY(found.contains(QStringLiteral("lockedRemote")));
        QVERIFY(found.contains(QStringLiteral("inputs.6.level")));
        QVERIFY(found.contains(QStringLiteral("channels.2.compressor.on")));
        QVERIFY(!found.contains(QStringLiteral("channels.2.compressor.ratio")));
        QVERIFY(root->getParamPathsWithScopes(RVProxyParamScopeAlerts).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRVProxyPaths)
#include "tst_rvproxypaths.moc"
