/*
 * Builds a record page's services from the session with both callbacks left empty;
 * withDefaultToast then supplies the error toast only where none was given.
 */
#include "services/lists/RecordPageServices.h"

#include "common/messages/AppToast.h"
#include "shell/SessionManager.h"

namespace dv {

RecordPageServices RecordPageServices::of(SessionManager &session)
{
    return RecordPageServices{session.store(), session.apiSession(), session.pageEvents(), {}, {}};
}

RecordPageServices &RecordPageServices::withDefaultToast()
{
    if (!showError)
        showError = [](const QString &text) { showToast(text, true); };
    return *this;
}

} // namespace dv
