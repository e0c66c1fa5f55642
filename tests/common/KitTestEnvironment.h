#pragma once

namespace dv::test {

// Sets the light or dark appearance and reloads the palette.
void useAppearance(bool dark);

} // namespace dv::test
