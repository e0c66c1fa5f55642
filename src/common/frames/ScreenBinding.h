#pragma once

#include "common/routing/TabActions.h"
#include "common/state/Bloc.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace dv {

// A page that follows its state holder: every new state whose status does not say
// close draws the page again; a state that says close leaves the page's route and is
// not drawn.
template <class State>
void followScreenState(Bloc<State> &bloc, QWidget *page, std::function<bool(const State &)> closes,
                       std::function<void(const State &)> draw)
{
    QObject::connect(&bloc, &BlocBase::changed, page, [&bloc, page, closes, draw] {
        const State &state = bloc.state();
        if (closes(state)) {
            leaveRoute(page);
            return;
        }
        draw(state);
    });
    if (!closes(bloc.state()))
        draw(bloc.state());
}

} // namespace dv
