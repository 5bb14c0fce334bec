#pragma once

#include "RVTransformer.h"

#include <QStringList>
#include <QVector>

class RVStringTransformerPrivate;

// Shows an enumerated value as a text: the value's string (translated or not), or the localised
// text of a key made from a printf pattern and the value. Reads a text back by finding it among
// the strings. No meta-object of its own.
class RVCOMMON_EXPORT RVStringTransformer : public RVTransformer
{
    Q_DECLARE_PRIVATE_D(m_private, RVStringTransformer)

public:
    RVStringTransformer(const QString& localizedFormat, const QString& localTable, int count,
        QObject* parent = nullptr);
    RVStringTransformer(
        QString&& localizedFormat, QString&& localTable, int count, QObject* parent = nullptr);
    // The count is the number of strings.
    RVStringTransformer(
        const QStringList& stringValues, bool shouldLocalize, QObject* parent = nullptr);
    RVStringTransformer(QStringList&& stringValues, bool shouldLocalize, QObject* parent = nullptr);
    // The count is the number of int values.
    RVStringTransformer(const QStringList& stringValues, const QVector<int>& intValues,
        bool shouldLocalize, QObject* parent = nullptr);
    RVStringTransformer(QStringList&& stringValues, QVector<int>&& intValues, bool shouldLocalize,
        QObject* parent = nullptr);
    explicit RVStringTransformer(
        const QHash<QString, QVariant>& options, QObject* parent = nullptr);
    explicit RVStringTransformer(QHash<QString, QVariant>&& options, QObject* parent = nullptr);
    RVStringTransformer(const RVStringTransformer& other, QObject* parent = nullptr);
    // Leaves other without strings, format or table.
    RVStringTransformer(RVStringTransformer&& other, QObject* parent = nullptr);
    ~RVStringTransformer() override;

    RVStringTransformer& operator=(const RVStringTransformer& other);
    RVStringTransformer& operator=(RVStringTransformer&& other);
    bool operator==(const RVStringTransformer& other) const;
    bool operator!=(const RVStringTransformer& other) const { return !(*this == other); }

    RVStringTransformer* clone(QObject* parent) const override;
    // "stringValues" and "intValues" append the named table's entries from its offset on;
    // "shouldLocalize", "localizedFormat", "localTable" and "count" reset when absent.
    void setOptions(const QHash<QString, QVariant>& options) override;
    // The empty text for a value without a string.
    QString getStringFromFloat(float p_floatValue) override;
    // Sign and unit are ignored.
    QString getStringFromFloat(float p_floatValue, bool p_displaySign, bool p_displayUnit) override;
    // The position of the first equal string (case-sensitive, untranslated), or its int value.
    float getFloatFromString(const QString& p_stringValue, bool* p_ok = nullptr) const override;

    bool shouldLocalize() const;
    QString getLocalizedFormat() const;
    QString getLocalTable() const;
    QString& getLocalizedFormatRef();
    QString& getLocalTableRef();
    int getCount() const;
    void setCount(int count);
    QStringList getStringValues() const;
    QVector<int> getIntValues() const;

protected:
    RVStringTransformer(RVStringTransformerPrivate& dd, QObject* parent);
};
