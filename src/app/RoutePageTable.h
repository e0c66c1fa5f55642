#pragma once

namespace dv {

// Registers the page of every route whose screen exists; the others open the
// placeholder. Runs once, before the first route is opened.
void registerRoutePages();

} // namespace dv
