#pragma once

#include "RVTransformer.h"

#include <QtTest>

#include <functional>
#include <memory>

// Checks the value semantics every transformer class shares: copy (a null parent meaning the
// source's parent), move leaving the source as a fresh transformer, clone of the same class,
// copy and move assignment. makeFresh gives a transformer as the class makes it by default,
// configure changes every setting it can, base settings included.
template<typename T>
void checkValueSemantics(
    const std::function<T*(QObject*)>& makeFresh, const std::function<void(T&)>& configure)
{
    QObject owner;
    QObject other;
    std::unique_ptr<T> fresh(makeFresh(nullptr));
    std::unique_ptr<T> source(makeFresh(&owner));
    configure(*source);
    QVERIFY(!(*source == *fresh));

    T sameParent(*source, nullptr);
    QCOMPARE(sameParent.parent(), &owner);
    QVERIFY(sameParent == *source);
    T otherParent(*source, &other);
    QCOMPARE(otherParent.parent(), &other);
    QVERIFY(otherParent == *source);

    std::unique_ptr<RVTransformer> cloned(source->clone(&other));
    QCOMPARE(cloned->parent(), &other);
    QCOMPARE(cloned->metaObject(), source->metaObject());
    T* typedClone = dynamic_cast<T*>(cloned.get());
    QVERIFY(typedClone);
    QVERIFY(*typedClone == *source);
    std::unique_ptr<RVTransformer> clonedHere(source->clone(nullptr));
    QCOMPARE(clonedHere->parent(), &owner);

    T moved(std::move(*source), &other);
    QCOMPARE(moved.parent(), &other);
    QVERIFY(moved == sameParent);
    QVERIFY(*source == *fresh);

    std::unique_ptr<T> assigned(makeFresh(nullptr));
    *assigned = sameParent;
    QVERIFY(*assigned == sameParent);
    QVERIFY(!assigned->parent());

    std::unique_ptr<T> exchanged(makeFresh(nullptr));
    *exchanged = std::move(moved);
    QVERIFY(*exchanged == sameParent);
    QVERIFY(moved == *fresh);
}

// Sets every base setting away from its default.
inline void configureBaseSettings(RVTransformer& t)
{
    t.setName(RVTransformConstants::RVTransformEQGain);
    t.setKey(QStringLiteral("eqGain"));
    t.setUnit(QStringLiteral("dB"));
    t.setResolution(3);
    t.setPrecision(2);
    t.setMinimum(-5);
    t.setMaximum(500);
    t.setAllowsMilli(true);
    t.setAllowsKilo(true);
    t.setLinear(!t.isLinear());
}

// The description's address fields, as "%8p" prints them.
inline const QString& kAddressPattern()
{
    static const QString pattern = QStringLiteral("\\s*0x[0-9a-f]+");
    return pattern;
}
