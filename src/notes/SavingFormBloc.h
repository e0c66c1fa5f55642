#pragma once

#include "common/routing/PendingRouteResult.h"
#include "common/state/Bloc.h"

#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include <functional>
#include <optional>
#include <type_traits>

namespace dv {

// The frame of the note and the task forms' state holders. The state has a status whose
// `open` is the form before its load, and the flags `submitting` (a save is on the wire)
// and `submitted` (one was made). A form saves at most once at a time and makes at most
// one record: the saved record goes to the callback the opener left in the result slot
// (the page takes it as it opens), and the form closes, with a callback or without one.
template <class State>
class SavingFormBloc : public Bloc<State> {
protected:
    using Status = std::remove_cvref_t<decltype(State::status)>;

    SavingFormBloc(std::optional<PendingRouteResult> result, QObject *parent)
        : Bloc<State>(State{}, QString(), parent), m_result(std::move(result))
    {
    }

    void publishWith(const std::function<void(State &)> &change)
    {
        State next = this->state();
        change(next);
        this->publish(std::move(next));
    }

    // Loaded, and no save sent or made yet.
    bool maySubmit() const
    {
        const State &now = this->state();
        return now.status != Status::open && !now.submitting && !now.submitted;
    }

    // Sends the save and waits for it; a failed one lets the form be submitted again, a
    // made one is handed to the opener and closes the form with that status.
    template <class Saved>
    QCoro::Task<> submitWith(std::function<QCoro::Task<std::optional<Saved>>()> save, Status closed)
    {
        publishWith([](State &next) { next.submitting = true; });
        QPointer self(this);
        // Named: g++ 12 destroys the temporaries of an awaited expression twice.
        QCoro::Task<std::optional<Saved>> saving = save();
        const std::optional<Saved> saved = co_await saving;
        if (!self || this->isClosed())
            co_return;
        if (!saved) {
            publishWith([](State &next) { next.submitting = false; });
            co_return;
        }
        if (m_result) {
            const PendingRouteResult result = std::move(*m_result);
            m_result.reset();
            result(QVariant::fromValue(*saved));
        }
        if (!self || this->isClosed())
            co_return;
        publishWith([closed](State &next) {
            next.submitting = false;
            next.submitted = true;
            next.status = closed;
        });
    }

private:
    std::optional<PendingRouteResult> m_result;
};

} // namespace dv
