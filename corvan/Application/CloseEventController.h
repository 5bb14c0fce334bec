#pragma once

#include "corvan_global.h"

#include <QObject>

// Event filter that announces every close request of the object it is installed on and, while
// closing is not allowed, keeps the request from reaching it; the host decides and closes the
// window itself afterwards. The host installs the filter.
class CORVAN_EXPORT CloseEventController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canClose READ canClose WRITE setcanClose NOTIFY canCloseChanged)

public:
    explicit CloseEventController(QObject* parent = nullptr);

    bool canClose() const { return m_canClose; }

    // closing() for every close event, which goes on only while closing is allowed.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void closing();
    void canCloseChanged(bool arg);

public slots:
    void setcanClose(bool arg);

private:
    bool m_canClose = true;
};
