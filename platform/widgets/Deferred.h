#pragma once

#include <QtGlobal>
#include <functional>
#include <utility>

namespace platform {

// A control made on first use: it reads as the pointer to the control, and reading it before the
// control is made runs its maker, which makes it (and whatever is made with it) and sets it. So a
// window builds at start-up only what is seen, and the rest when it is first shown or asked for.
//
// Only for what no handler reads before it is shown: a handler that reads a deferred control
// makes it there, inside the handler, and then the deferral saved nothing and moved the cost
// into the click. A copy (in a list of controls, say) stands for the same control.
template <class T> class Deferred {
public:
    Deferred() = default;
    explicit Deferred(std::function<void()> maker)
        : m_maker(std::move(maker)) {}
    Deferred(const Deferred& other)
        : m_origin(&other.origin()) {}
    Deferred& operator=(const Deferred&) = delete;

    // How the control is made, when it was not known as this was constructed.
    void setMaker(std::function<void()> maker) { m_maker = std::move(maker); }
    // Set once, by the maker.
    Deferred& operator=(T* made) {
        m_made = made;
        return *this;
    }

    // The control, made first when it is not yet; nullptr while there is no maker.
    T* get() const {
        const Deferred& control = origin();
        if (!control.m_made && control.m_maker)
            control.m_maker();
        return control.m_made;
    }
    // The control when it is made already, without making it.
    T* ifMade() const { return origin().m_made; }
    operator T*() const { return get(); }
    T* operator->() const {
        T* made = get();
        Q_ASSERT(made); // a maker makes what it is for
        return made;
    }

private:
    const Deferred& origin() const { return m_origin ? *m_origin : *this; }

    const Deferred* m_origin = nullptr;
    std::function<void()> m_maker;
    T* m_made = nullptr;
};

} // namespace platform
