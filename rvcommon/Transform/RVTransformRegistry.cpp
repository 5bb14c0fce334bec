/*
 * Keeps ready-made transformers built from the named-transform table and hands them out by number
 * or by key. A prototype is cloned by class name, configured from its table row and entered in
 * both byName and byKey, so one object usually stands in two entries. Lookups that need the table
 * build it first, and the two setters swap in another transformer. Because the entries share plain
 * pointers, a replaced object is deleted only after its entries point elsewhere and a scan finds
 * none left.
 */
#include "Dedazir2DelayTransformer.h"
#include "RVAffineTransformer.h"
#include "RVArrayUtils.h"
#include "RVBinaryTransformer.h"
#include "RVCustomTransformer.h"
#include "RVFeetTransformer.h"
#include "RVLogdBTransformer.h"
#include "RVPatchTransformer.h"
#include "RVRatioTransformer.h"
#include "RVReverseTransformer.h"
#include "RVStemDurationTransformer.h"
#include "RVStemTransformer.h"
#include "RVStringTransformer.h"
#include "RVTransformRegistry_p.h"
#include "TarvoDelayTransformer.h"

#include <QSet>

using namespace RVTransformConstants;

namespace {

using Options = QHash<QString, QVariant>;

constexpr int kIdentityIndex = 0;

// Does not build the registry, so callers get null before the first build and after
// clearTransformers.
RVTransformer* identityOrNull(const QVector<RVTransformer*>& byName)
{
    return byName.isEmpty() ? nullptr : byName.at(kIdentityIndex);
}

} // namespace

RVTransformRegistry::RVTransformRegistry()
{
    makePrototypes();
}

RVTransformRegistry::~RVTransformRegistry()
{
    clear();
}

RVTransformRegistry& RVTransformRegistry::instance()
{
    return s_instance;
}

// Made without parent, timer, logger or translation: this runs at library load.
void RVTransformRegistry::makePrototypes()
{
    // The map must be empty here, because insert overwrites a pointer without deleting the object
    // behind it. A table row's className has to match one of these strings exactly.
    prototypes.insert(QStringLiteral("RVTransformer"), new RVTransformer());
    prototypes.insert(QStringLiteral("RVAffineTransformer"), new RVAffineTransformer(1.0f, 0.0f));
    prototypes.insert(QStringLiteral("RVLogdBTransformer"), new RVLogdBTransformer(16));
    prototypes.insert(QStringLiteral("RVBinaryTransformer"), new RVBinaryTransformer(8));
    prototypes.insert(QStringLiteral("RVCustomTransformer"),
        new RVCustomTransformer(QList<QVariant>(), QList<QVariant>()));
    prototypes.insert(QStringLiteral("RVFeetTransformer"), new RVFeetTransformer(1.0f, 0.0f));
    prototypes.insert(QStringLiteral("RVReverseTransformer"), new RVReverseTransformer());
    prototypes.insert(
        QStringLiteral("RVStemTransformer"), new RVStemTransformer(QList<QVariant>(), 0, 0));
    prototypes.insert(
        QStringLiteral("RVStemDurationTransformer"), new RVStemDurationTransformer(Options()));
    prototypes.insert(QStringLiteral("RVRatioTransformer"), new RVRatioTransformer(Options()));
    prototypes.insert(
        QStringLiteral("TarvoDelayTransformer"), new TarvoDelayTransformer(Options()));
    prototypes.insert(
        QStringLiteral("Dedazir2DelayTransformer"), new Dedazir2DelayTransformer(Options()));
    prototypes.insert(
        QStringLiteral("RVStringTransformer"), new RVStringTransformer(QString(), QString(), 0));
    prototypes.insert(QStringLiteral("RVPatchTransformer"), new RVPatchTransformer());
}

void RVTransformRegistry::clear()
{
    // One object can stand under a name and several keys at once; the set reduces the entries to
    // distinct pointers so that none is deleted twice.
    QSet<RVTransformer*> owned;
    for (RVTransformer* t : qAsConst(byName))
        owned.insert(t);
    for (RVTransformer* t : qAsConst(byKey))
        owned.insert(t);
    for (RVTransformer* t : qAsConst(prototypes))
        owned.insert(t);
    // Emptied before the deletes, so no entry points at a destroyed object in between. Empty
    // containers are also what makes a later lookup build again.
    byName.clear();
    byKey.clear();
    prototypes.clear();
    for (RVTransformer* t : qAsConst(owned))
        delete t;
}

// Changes entries only and deletes nothing; the callers pass from to deleteIfUnheld afterwards.
void RVTransformRegistry::repoint(RVTransformer* from, RVTransformer* to)
{
    for (RVTransformer*& t : byName) {
        if (t == from)
            t = to;
    }
    for (auto it = byKey.begin(); it != byKey.end(); ++it) {
        if (it.value() == from)
            it.value() = to;
    }
}

// The prototypes are not searched, so a prototype must not be passed here. byKey is scanned by
// value because the object may stand under several keys.
void RVTransformRegistry::deleteIfUnheld(RVTransformer* transformer)
{
    if (!transformer || byName.contains(transformer))
        return;
    for (RVTransformer* t : qAsConst(byKey)) {
        if (t == transformer)
            return;
    }
    delete transformer;
}

RVTransformer* RVTransformer::initTransformClass(const QString& className, QObject* parent)
{
    RVTransformRegistry& registry = RVTransformRegistry::instance();
    // clear() drops the prototypes as well, so the next use has to make them again.
    if (registry.prototypes.isEmpty())
        registry.makePrototypes();
    const RVTransformer* prototype = registry.prototypes.value(className, nullptr);
    if (!prototype) {
        qWarning("RVTransformer, %s: prototype not found.", "initTransformClass");
        return nullptr;
    }
    // clone is virtual, which gives the copy the prototype's own class. With a null parent the
    // copy belongs to the caller.
    RVTransformer* made = prototype->clone(nullptr);
    made->setParent(parent);
    return made;
}

void RVTransformer::initTransformers()
{
    RVTransformRegistry& registry = RVTransformRegistry::instance();
    if (!registry.byKey.isEmpty())
        return;
    registry.byName.reserve(kRVTransformNameCount);
    registry.byKey.reserve(kRVTransformNameCount);
    const QString minimumKey = QStringLiteral("minimum");
    const QString maximumKey = QStringLiteral("maximum");
    // transformerNamed uses a name's value as the position in byName, so the rows must stand in
    // enum order and each className needs a prototype.
    for (const RVTransformDescr& descr : kRVTransformDescrs) {
        const Options options = RVArrayUtils::dictionaryFromTransformOptions(descr.options);
        RVTransformer* t = initTransformClass(descr.className, nullptr);
        if (!t)
            continue;
        // The options go first, so the columns applied after them win where both set the same
        // field.
        t->setOptions(options);
        t->setPrecision(descr.precision);
        t->setResolution(descr.resolution);
        t->setAllowsMilli(descr.allowsMilli != 0);
        t->setAllowsKilo(descr.allowsKilo != 0);
        t->setLinear(descr.linear != 0);
        t->setUnit(descr.unit);
        t->setName(static_cast<RVTransformName>(descr.name));
        t->setKey(descr.key);
        // Limits the classes' own options do not read.
        if (options.contains(minimumKey))
            t->setMinimum(options.value(minimumKey).toInt());
        if (options.contains(maximumKey))
            t->setMaximum(options.value(maximumKey).toInt());
        // When two rows share a key, the later one takes the key entry. The earlier one is still
        // held by byName, so deleteIfUnheld leaves it alive.
        RVTransformer* earlier = registry.byKey.value(descr.key, nullptr);
        registry.byKey.insert(descr.key, t);
        registry.byName.append(t);
        registry.deleteIfUnheld(earlier);
    }
}

RVTransformer* RVTransformer::transformerNamed(RVTransformName name)
{
    RVTransformRegistry& registry = RVTransformRegistry::instance();
    // 45 and above are answered here without a build. A negative name passes this test, triggers
    // the build and gets the identity further down.
    if (name >= kRVTransformNameCount)
        return identityOrNull(registry.byName);
    if (registry.byName.isEmpty())
        initTransformers();
    if (registry.byName.isEmpty())
        return nullptr;
    if (name < 0 || name >= registry.byName.size())
        return registry.byName.at(kIdentityIndex);
    return registry.byName.at(name);
}

RVTransformer* RVTransformer::transformerForName(const QString& key)
{
    RVTransformRegistry& registry = RVTransformRegistry::instance();
    if (key.isEmpty())
        return identityOrNull(registry.byName);
    if (registry.byKey.isEmpty())
        initTransformers();
    RVTransformer* found = registry.byKey.value(key, nullptr);
    return found ? found : identityOrNull(registry.byName);
}

// The transformer must have no parent, since the registry deletes it itself. It receives the key
// that belongs to name, but setName is not called, so getName goes on reporting the earlier value.
void RVTransformer::setTransformerNamed(RVTransformer* transformer, RVTransformName name)
{
    RVTransformRegistry& registry = RVTransformRegistry::instance();
    if (registry.byName.isEmpty())
        initTransformers();
    // Nothing has been taken over at this point: a transformer passed with an unusable name still
    // belongs to the caller.
    if (!transformer || name < 0 || name >= kRVTransformNameCount || name >= registry.byName.size())
        return;
    RVTransformer* replaced = registry.byName.at(name);
    if (replaced == transformer)
        return;
    RVTransformer* replacedUnderKey = nullptr;
    const QString& key = RVTransformKeyFromName(name);
    if (!key.isEmpty()) {
        transformer->setKey(key);
        // Can be another object than replaced, for example when two rows share the key and the
        // later one holds the key entry.
        replacedUnderKey = registry.byKey.value(key, nullptr);
        registry.byKey.insert(key, transformer);
    }
    registry.repoint(replaced, transformer);
    registry.deleteIfUnheld(replaced);
    // If both pointers are equal, the object was handled one step earlier and may already be gone,
    // so a second call could delete it twice.
    if (replacedUnderKey != replaced)
        registry.deleteIfUnheld(replacedUnderKey);
}

void RVTransformer::setTransformerForName(RVTransformer* transformer, const QString& key)
{
    if (!transformer || key.isEmpty())
        return;
    RVTransformRegistry& registry = RVTransformRegistry::instance();
    if (registry.byKey.isEmpty())
        initTransformers();
    RVTransformer* replacedUnderKey = registry.byKey.value(key, nullptr);
    if (replacedUnderKey == transformer)
        return;
    registry.byKey.insert(key, transformer);
    transformer->setKey(key);
    RVTransformer* replacedNamed = nullptr;
    // This is the last read of key before anything is deleted; a caller may pass getKeyRef() of
    // the very transformer being replaced.
    const RVTransformName name = RVTransformNameFromKey(key);
    // An unknown key also yields RVTransformIdentity, so that name is left out; otherwise adding a
    // new key would overwrite the identity that failed lookups fall back on. Such a key changes
    // byKey alone.
    if (name != RVTransformIdentity && name < registry.byName.size()) {
        replacedNamed = registry.byName.at(name);
        if (replacedNamed != transformer) {
            registry.repoint(replacedNamed, transformer);
            registry.deleteIfUnheld(replacedNamed);
        }
    }
    if (replacedUnderKey != replacedNamed)
        registry.deleteIfUnheld(replacedUnderKey);
}

void RVTransformer::clearTransformers()
{
    RVTransformRegistry::instance().clear();
}
