#pragma once

#include "QObjectExtended.h"
#include "RVTransformConstants.h"
#include "rvcommon_global.h"

#include <QHash>
#include <QScopedPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>

class RVTransformerPrivate;

// Converts a device parameter between its internal value (the number the device stores), its
// display value (a float in a physical unit) and the text shown to the user, and between the
// internal value and the integers of the text control protocol.
//
// The virtual operations are declared in a fixed order that subclasses rely on. The display-text
// operations are not const: they store the precision they choose, so a transformer must not
// format from two threads at once.
class RVCOMMON_EXPORT RVTransformer : public QObjectExtended
{
    Q_OBJECT
    Q_DECLARE_PRIVATE_D(m_private, RVTransformer)

public:
    explicit RVTransformer(QObject* parent = nullptr);
    // A null parent gives the copy the other's parent.
    RVTransformer(const RVTransformer& other, QObject* parent = nullptr);
    // Leaves other with the default settings.
    RVTransformer(RVTransformer&& other, QObject* parent = nullptr);
    ~RVTransformer() override;

    // Copy, or exchange, only when the two differ.
    RVTransformer& operator=(const RVTransformer& other);
    RVTransformer& operator=(RVTransformer&& other);
    bool operator==(const RVTransformer& other) const;
    bool operator!=(const RVTransformer& other) const { return !(*this == other); }

    QString getDescription() const override;
    virtual RVTransformer* clone(QObject* parent) const;
    virtual const QString& getUnitRef() const;
    virtual void setOptions(const QHash<QString, QVariant>& options);
    virtual void setName(RVTransformConstants::RVTransformName name);
    virtual void setKey(const QString& key);
    virtual void setUnit(const QString& unit);
    virtual void setUnitIndex(int index);
    virtual void setResolution(int resolution);
    // A negative precision is taken as 0.
    virtual void setPrecision(int precision);
    virtual void setAllowsMilli(bool allows);
    virtual void setAllowsKilo(bool allows);
    virtual void setLinear(bool linear);

    // The base conversions are the identity, lowered to the maximum and then raised to the
    // minimum unless the limits are ignored.
    Q_INVOKABLE virtual float getFloatFromInternal(
        float p_intValue, bool p_ignoreLimits = false) const;
    Q_INVOKABLE virtual float getInternalFromFloat(
        float p_floatValue, bool p_ignoreLimits = false) const;
    // Raw values pass unchanged; other types go through the display value.
    virtual float getSCPFromInternal(float internal, RVTransformConstants::RVRawType type) const;
    virtual float getInternalFromSCP(float count, RVTransformConstants::RVRawType type) const;
    // The number alone, with the current precision.
    Q_INVOKABLE virtual QString getStringFromFloat(float p_floatValue);
    // Sign, number with milli or kilo prefix and unit; the resolution sets and stores the
    // precision.
    Q_INVOKABLE virtual QString getStringFromFloat(
        float p_floatValue, bool p_displaySign, bool p_displayUnit);
    Q_INVOKABLE virtual QString getStringFromInternal(
        float p_intValue, bool p_displaySign, bool p_displayUnit);
    Q_INVOKABLE virtual float getFloatFromString(
        const QString& p_stringValue, bool* p_ok = nullptr) const;

    // The first number of the text ('.' or ',' as separator, a '-' before its first digit as
    // sign), times 1000 with the kilo prefix or 0.001 with the milli prefix; 0 and ok false when
    // there is none.
    Q_INVOKABLE static float floatFromString(const QString& p_stringValue, bool* p_ok = nullptr,
        bool p_allowsMilli = true, bool p_allowsKilo = true, const QString& p_unit = QString());

    // Reads an absolute value or a relative change ("++", "--", "+=", "-="); in a relative text a
    // trailing 'i' asks for internal steps.
    virtual float getFloatOrInternalFromString(
        const QString& text, bool* ok, bool* isInternal, bool* isRelative) const;
    // [value, isInternal, isRelative], or an empty list when the text holds no number.
    Q_INVOKABLE QVariantList getFloatOrInternalFromStringQml(const QString& p_stringValue) const;

    // A float variant of the internal value, or an invalid variant when the text holds no number.
    Q_INVOKABLE virtual QVariant getInternalFromString(const QString& p_stringValue) const;

    RVTransformConstants::RVTransformName getName() const;
    const QString& getKeyRef() const;
    int getResolution() const;
    int getPrecision() const;
    int getMinimum() const;
    int getMaximum() const;
    bool allowsMilli() const;
    bool allowsKilo() const;
    bool isLinear() const;
    void setMinimum(int minimum);
    void setMaximum(int maximum);

    // Whether text carries the factor prefix indicator, told apart from a unit that begins with
    // it (for the unit "ms", "5 ms" has no milli prefix, "5 mms" has).
    static bool containsFactorIndicator(
        const QString& text, const QString& indicator, const QString& unit);
    // Not empty, and begins with a decimal digit or one of '+', ',', '-', '.'.
    static bool validateFloatString(const QString& text);

    static const QString KiloIndicator;
    static const QString MilliIndicator;

    // Named-transform registry. Its transformers have no parent and belong to the registry;
    // all use must come from one thread at a time.

    // A copy of the class's prototype under parent, or null with a warning.
    static RVTransformer* initTransformClass(const QString& className, QObject* parent);
    // Builds the registry from the named-transform table when it is empty.
    static void initTransformers();
    // The identity for a name or key that no transform has; null where the registry is not
    // built and the lookup does not build it (a name above the last, the empty key).
    static RVTransformer* transformerNamed(RVTransformConstants::RVTransformName name);
    static RVTransformer* transformerForName(const QString& key);
    // The registry takes the transformer and destroys the one it replaces once no entry holds
    // it any longer; every entry that held the replaced one then holds the new one. A holder
    // of a replaced transformer (a QPointer turned null) fetches it again.
    static void setTransformerNamed(
        RVTransformer* transformer, RVTransformConstants::RVTransformName name);
    static void setTransformerForName(RVTransformer* transformer, const QString& key);
    // Destroys the registry's transformers and the prototypes and empties both; a later lookup
    // builds them again.
    static void clearTransformers();

protected:
    // Adopts dd, which the transformer then owns.
    RVTransformer(RVTransformerPrivate& dd, QObject* parent);

    QScopedPointer<RVTransformerPrivate> m_private;
};
