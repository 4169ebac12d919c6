#pragma once
#include <QByteArrayList>
#include <QObject>

namespace jiaoyan::ui {

// The handlers that the window's events reach, one slot an event.
class WindowEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

public slots:
    virtual void clearOnOuterTabClick() {}
    virtual void showSingleFile(const QByteArrayList& dropped) { Q_UNUSED(dropped); }
    virtual void takeFile1(const QByteArrayList& dropped) { Q_UNUSED(dropped); }
    virtual void takeFile2(const QByteArrayList& dropped) { Q_UNUSED(dropped); }
    virtual void verifyComparison() {}
    virtual void resetComparison() {}
    virtual void takeCheckFile(const QByteArrayList& dropped) { Q_UNUSED(dropped); }
    virtual void verifyKnownValue() {}
    virtual void resetKnownValue() {}
    // The known value's text changed: the algorithm may follow it.
    virtual void followKnownValue() {}
    // The checksum-list page.
    virtual void takeLists(const QByteArrayList& dropped) { Q_UNUSED(dropped); }
    virtual void verifyLists() {}
    virtual void resetLists() {}
};

} // namespace jiaoyan::ui
