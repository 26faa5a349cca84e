// The MMIO windows: the peripheral region and the private peripheral bus are
// mapped into the engine as callbacks that hand each access to the processor
// model (which puts it at the right moment and forwards it to sim::Bus).
#pragma once

struct uc_struct;

namespace emu {

class Cpu;

bool mapMmio(uc_struct* uc, Cpu& cpu);

}  // namespace emu
