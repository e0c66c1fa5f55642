#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

namespace dv {

// Shared objects handed to every widget below a host (the session object, the
// desktop tabs controller, state holders above their pages). A widget finds the
// nearest object of a type among its ancestors; objects provided for the whole
// application are found last.
class DependencyScope {
public:
    // Provides the object to the host and everything below it. The host does not
    // own it; a provided object that is destroyed is no longer found.
    static void provide(QWidget *host, QObject *object);
    static void withdraw(QWidget *host, QObject *object);
    // An overlay drawn over its window (a dialog, a sheet) finds what its opener finds: the
    // search goes on from the opener instead of from the window. Nothing once the opener
    // is gone.
    static void setOpener(QWidget *overlay, QWidget *opener);
    // Provides the object above every window.
    static void provideGlobally(QObject *object);
    static void withdrawGlobally(QObject *object);

    template <class T>
    static T *find(const QWidget *context)
    {
        T *found = nullptr;
        visit(context, [&found](QObject *object) {
            found = dynamic_cast<T *>(object);
            return found != nullptr;
        });
        return found;
    }

private:
    // Calls the visitor from the nearest provided object outward until it answers true.
    static void visit(const QWidget *context, const std::function<bool(QObject *)> &visitor);
};

// A field that may be set only once; later attempts keep the first value.
template <class T>
class SetOnce {
public:
    bool set(T *value)
    {
        if (m_set)
            return false;
        m_value = value;
        m_set = true;
        return true;
    }
    bool isSet() const { return m_set; }
    T *get() const { return m_value; }
    T *operator->() const { return m_value; }

private:
    T *m_value = nullptr;
    bool m_set = false;
};

} // namespace dv
