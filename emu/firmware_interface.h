// What the runners know of our firmware image, in one place: the symbols
// the emulator reads or watches, the interrupts of the video events, the
// receive ring it follows, and the framebuffer and glyph geometry that the
// screen outputs read back. Every fact comes from the firmware's own
// declarations (Inc/, the platform layer) or the chip's block descriptions,
// so a firmware change that renames or reshapes one of them fails this
// build instead of leaving an emulator that looks for what is gone.
//
// The rest of the emulator is generic: it runs any image, and a figure that
// needs one of these facts is left out for an image that lacks the symbol.
#pragma once

#include <cstddef>
#include <cstdint>

#include "font8x8_basic.h"
#include "font8x8_ext_latin.h"
#include "main.h"
#include "serial.h"
#include "serial_layout.h"
#include "stm32l432_blocks.h"
#include "stm32l4xx_hal.h"
#include "terminal.h"
#include "video.h"

// The name of a firmware variable or function as the image's symbol table
// holds it. The unevaluated use makes the build fail when the firmware's
// declaration goes away or changes its name.
#define VGATERM_FIRMWARE_SYMBOL(name) (static_cast<void>(sizeof(&(name))), #name)

namespace firmware {

// Symbols of the image.
constexpr const char* kFramebufferSymbol = VGATERM_FIRMWARE_SYMBOL(fb);
constexpr const char* kUsbRingSymbol = VGATERM_FIRMWARE_SYMBOL(serialdmaUSB);  // the reader state of the USB ring
constexpr const char* kDemoTyperSymbol = VGATERM_FIRMWARE_SYMBOL(autoTyper);   // the idle demo's typer
constexpr const char* kTickSymbol = VGATERM_FIRMWARE_SYMBOL(uwTick);           // the millisecond tick
constexpr const char* kGlyphsBasicSymbol = VGATERM_FIRMWARE_SYMBOL(font8x8_basic);
constexpr const char* kGlyphsLatinSymbol = VGATERM_FIRMWARE_SYMBOL(font8x8_ext_latin);
// The C entry that the start-up code calls once RAM is set up.
constexpr const char* kEntrySymbol = "main";

// The video events by the interrupt line that carries each: the line event
// (TIM1 capture/compare), the frame event (TIM2) and the row complete (the
// SPI's DMA channel, DMA1 channel 3).
constexpr const char* kLineEventVector = "TIM1_CC";
constexpr const char* kFrameEventVector = "TIM2";
constexpr const char* kRowCompleteVector = "DMA1_Channel3";
constexpr int kLineEventIrq = sim::blocks::kTim1.irq(kLineEventVector);
constexpr int kFrameEventIrq = sim::blocks::kTim2.irq(kFrameEventVector);
constexpr int kRowCompleteIrq = sim::blocks::kDma1.irq(kRowCompleteVector);

// The USB ring: DMA1 channel 6 fills it from USART2; its count register is
// what the reader compares with (one read per main-loop pass).
constexpr uint32_t kUsbRingCountReg = sim::blocks::kDma1.addr("CNDTR6");
constexpr uint32_t kRingBytes = SERIAL_BUFFER_RX_SIZE;
// Where the reader state's members lie in the image's RAM.
constexpr uint32_t kRingStartOffset = offsetof(dmasinfos_board, start);
constexpr uint32_t kRingEndOffset = offsetof(dmasinfos_board, end);
constexpr uint32_t kRingReadOffset = offsetof(dmasinfos_board, rd_pointer);

// The framebuffer: one bit per pixel, bit 7 of a byte the leftmost, row 0
// first.
constexpr int kFramebufferRows = VID_ROWS;
constexpr int kFramebufferRowBytes = VID_ROW_BYTES;
constexpr size_t kFramebufferBytes = sizeof fb;
static_assert(kFramebufferBytes == static_cast<size_t>(kFramebufferRows) * kFramebufferRowBytes,
              "the framebuffer is its rows, without padding");

// The text grid over it: cells one byte wide and one glyph high.
constexpr int kScreenCols = TERM_COLS;
constexpr int kScreenRows = TERM_ROWS;
constexpr int kGlyphRows = sizeof font8x8_basic[0];
static_assert(kScreenRows * kGlyphRows == kFramebufferRows, "the text lines fill the framebuffer's rows");
static_assert(kScreenCols < kFramebufferRowBytes, "a row holds a byte of every column");

// The glyph tables: the codes 0x00-0x7F, and the Latin-1 supplement up to
// 0xFF.
constexpr size_t kGlyphsBasicBytes = sizeof font8x8_basic;
constexpr size_t kGlyphsLatinBytes = sizeof font8x8_ext_latin;
constexpr uint32_t kGlyphsBasicCount = sizeof font8x8_basic / sizeof font8x8_basic[0];
constexpr uint32_t kGlyphsLatinFirst = 0x100 - sizeof font8x8_ext_latin / sizeof font8x8_ext_latin[0];

}  // namespace firmware
