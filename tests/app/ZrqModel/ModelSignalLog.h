#pragma once

#include <QMetaMethod>
#include <QObject>
#include <QStringList>
#include <QVariant>

// Records every signal of an object, in emission order, as its name followed by its int, uchar,
// bool and text arguments in brackets ("deviceTypeChanged(0)"); arguments of other types show
// as "...". Works like QSignalSpy, for all signals of the object at once.
class ModelSignalLog : public QObject
{
public:
    explicit ModelSignalLog(QObject* source)
    {
        const QMetaObject* meta = source->metaObject();
        for (int index = QObject::staticMetaObject.methodCount(); index < meta->methodCount();
             ++index) {
            const QMetaMethod method = meta->method(index);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            QMetaObject::connect(source, index, this,
                QObject::staticMetaObject.methodCount() + m_signals.size(), Qt::DirectConnection);
            m_signals << method;
        }
    }

    QStringList entries() const { return m_entries; }
    // The entries so far, then forgets them.
    QStringList take()
    {
        const QStringList taken = m_entries;
        m_entries.clear();
        return taken;
    }

    int qt_metacall(QMetaObject::Call call, int id, void** args) override
    {
        id = QObject::qt_metacall(call, id, args);
        if (id < 0 || call != QMetaObject::InvokeMetaMethod)
            return id;
        if (id < m_signals.size())
            record(m_signals.at(id), args);
        return -1;
    }

private:
    void record(const QMetaMethod& method, void** args)
    {
        QString entry = QString::fromLatin1(method.name());
        if (method.parameterCount() > 0) {
            QStringList values;
            for (int i = 0; i < method.parameterCount(); ++i)
                values << format(method.parameterType(i), args[i + 1]);
            entry += QLatin1Char('(') + values.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        m_entries << entry;
    }

    static QString format(int type, const void* value)
    {
        switch (type) {
        case QMetaType::Int:
            return QString::number(*static_cast<const int*>(value));
        case QMetaType::UChar:
            return QString::number(*static_cast<const uchar*>(value));
        case QMetaType::Bool:
            return *static_cast<const bool*>(value) ? QStringLiteral("true")
                                                    : QStringLiteral("false");
        case QMetaType::QString:
            return *static_cast<const QString*>(value);
        default:
            return QStringLiteral("...");
        }
    }

    QList<QMetaMethod> m_signals;
    QStringList m_entries;
};
