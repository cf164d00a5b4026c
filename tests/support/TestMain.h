#pragma once

// The main function of every suite: as QTEST_MAIN, except that a step that throws (a helper
// that finds its widget missing or disabled, a statement the driver refuses) fails the test
// function it runs in, with its text, and the suite goes on with the next function instead of
// ending there. QtTest of Qt 6.4 ends the whole run at the first exception.

#include "Error.h"

#include <QMetaObject>
#include <QTest>
#include <exception>

namespace test {

// The suite, with its test functions called through a catching wrapper: QtTest calls them
// through the static call function of the object's meta-object, which this copy replaces.
template <class Suite> class StepGuard : public Suite {
public:
    const QMetaObject* metaObject() const override {
        static const QMetaObject guarded = [] {
            QMetaObject copy = Suite::staticMetaObject;
            copy.d.static_metacall = &call;
            return copy;
        }();
        return &guarded;
    }

private:
    static void call(QObject* object, QMetaObject::Call kind, int id, void** arguments) {
        try {
            Suite::staticMetaObject.d.static_metacall(object, kind, id, arguments);
        } catch (const platform::Error& e) {
            QTest::qFail(qPrintable(QStringLiteral("A step failed: ") + e.text()), __FILE__, __LINE__);
        } catch (const std::exception& e) {
            QTest::qFail(qPrintable(QStringLiteral("A step failed: ") + QString::fromUtf8(e.what())), __FILE__,
                         __LINE__);
        }
    }
};

} // namespace test

#define ORVELLA_TEST_MAIN(Suite)                                                                                       \
    using Guarded##Suite = test::StepGuard<Suite>;                                                                     \
    QTEST_MAIN(Guarded##Suite)
