/*
 * Holds the one shared notifier, built on the first call.
 */
#include "engine/Changes.h"

namespace VocEngine {

TChanges& Changes() {
    static TChanges changes;
    return changes;
}

}  // namespace VocEngine
