/*
 * Keeps one process-wide WardrobeParts, empty until setWardrobeParts replaces it whole;
 * wardrobeParts returns a reference to it.
 */
#include "services/wardrobes/WallWardrobe.h"

namespace dv {

namespace {

WardrobeParts &registeredParts()
{
    static WardrobeParts parts;
    return parts;
}

} // namespace

void setWardrobeParts(WardrobeParts parts)
{
    registeredParts() = std::move(parts);
}

const WardrobeParts &wardrobeParts()
{
    return registeredParts();
}

} // namespace dv
