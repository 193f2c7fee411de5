/*
 * Allocates the move stack's block once, so list pointers stay valid.
 */
#include "game/uMoveList.h"

namespace app {
TMoveStack::TMoveStack() : FMemory(std::make_unique<std::uint8_t[]>(cMemorySize)) { }
}  // namespace app
