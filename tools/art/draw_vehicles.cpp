// SPDX-License-Identifier: MIT
#include "pictures.h"
#include "vehicles.h"

namespace art {

// Maps a vehicle type to its picture: types 0 to 4 are the lighter vehicles and 5 to 9 the
// armoured ones.
Picture DrawVehicle(int type) {
    switch (type) {
        case 0: return DrawSpikedBuggy();
        case 1: return DrawSiegeCart();
        case 2: return DrawBallistaCart();
        case 3: return DrawRocketSled();
        case 4: return DrawMonowheel();
        case 5: return DrawTanTank();
        case 6: return DrawWalker();
        case 7: return DrawWideGunTank();
        case 8: return DrawLowTracked();
        case 9: return DrawMissileLauncher();
        // Any other value, negative or 10 and above, draws the hover tank.
        default: return DrawHoverTank();
    }
}

}  // namespace art
