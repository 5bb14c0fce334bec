#pragma once

#include "RVStemTransformer.h"

class RVStemDurationTransformerPrivate;

// A table of durations in seconds, shown and read as localised durations ("2 days 3 h").
class RVCOMMON_EXPORT RVStemDurationTransformer : public RVStemTransformer
{
    Q_OBJECT
    Q_DECLARE_PRIVATE_D(m_private, RVStemDurationTransformer)

public:
    explicit RVStemDurationTransformer(
        const QHash<QString, QVariant>& options, QObject* parent = nullptr);
    explicit RVStemDurationTransformer(
        QHash<QString, QVariant>&& options, QObject* parent = nullptr);
    RVStemDurationTransformer(const RVStemDurationTransformer& other, QObject* parent = nullptr);
    // Leaves other as a transformer made from no options.
    RVStemDurationTransformer(RVStemDurationTransformer&& other, QObject* parent = nullptr);
    ~RVStemDurationTransformer() override;

    RVStemDurationTransformer& operator=(const RVStemDurationTransformer& other);
    RVStemDurationTransformer& operator=(RVStemDurationTransformer&& other);

    RVStemDurationTransformer* clone(QObject* parent) const override;
    using RVStemTransformer::getStringFromFloat;
    // The duration text; sign, unit and the fixed texts of the table are not used.
    QString getStringFromFloat(float p_floatValue, bool p_displaySign, bool p_displayUnit) override;
    // The text of "NEVER" reads as the largest float; otherwise numbers with unit words.
    float getFloatFromString(const QString& p_stringValue, bool* p_ok = nullptr) const override;

    // Weeks, days, h, min and s, the parts above 0 joined by blanks; 0 is "0 s", 2^32 seconds
    // and more the text of "NEVER". Seconds are rounded up.
    static QString durationStringFromSeconds(float seconds);
    // Seconds per unit word (case-sensitive, the texts of "RVLocalizable"); 1 for other words.
    static float multiplierForUnit(const QString& unit);
    // Adds the numbers of text, each times its unit, to total; whether the first part held a
    // number.
    bool scanNextPart(const QString& text, float* total) const;

protected:
    RVStemDurationTransformer(RVStemDurationTransformerPrivate& dd, QObject* parent);
};
