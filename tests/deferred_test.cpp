// A control made on first use (Deferred): made once, when first read, and the same control
// through every copy.

#include "Deferred.h"

#include <QTest>
#include <vector>

using platform::Deferred;

namespace {

struct Control {
    int id = 0;
};

// An owner of one deferred control that counts how often its maker runs.
struct Owner {
    Control made{7};
    int makes = 0;
    Deferred<Control> control{[this] {
        ++makes;
        control = &made;
    }};
};

} // namespace

class DeferredTest : public QObject {
    Q_OBJECT
private slots:
    void madeOnFirstReadOnly() {
        Owner owner;
        QCOMPARE(owner.makes, 0);
        QCOMPARE(owner.control.ifMade(), nullptr);
        QCOMPARE(owner.control->id, 7);
        QCOMPARE(owner.control.get(), &owner.made);
        const Control* read = owner.control;
        QCOMPARE(read, &owner.made);
        QCOMPARE(owner.makes, 1);
    }

    void copyStandsForTheSameControl() {
        Owner owner;
        const std::vector<Deferred<Control>> copies = {owner.control, owner.control};
        QCOMPARE(owner.makes, 0);
        QCOMPARE(copies.at(1).get(), &owner.made); // reading a copy makes the original's
        QCOMPARE(owner.control.ifMade(), &owner.made);
        QCOMPARE(copies.at(0).get(), &owner.made);
        QCOMPARE(owner.makes, 1);
    }

    void makerKnownLater() {
        Control made{3};
        Deferred<Control> control;
        QCOMPARE(control.get(), nullptr); // no maker yet: nothing to make
        control.setMaker([&] { control = &made; });
        QCOMPARE(control->id, 3);
    }
};

QTEST_APPLESS_MAIN(DeferredTest)
#include "deferred_test.moc"
