#pragma once

// Whether this thread's reactive runtime has work waiting: written signals or pending effects
// (ordinary or structural) that no update pass has handled yet.
namespace zelkor::reactive {

bool has_pending_updates();

}  // namespace zelkor::reactive
