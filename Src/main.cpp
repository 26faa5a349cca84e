// Start-up sequence, main loop, idle demo typer, clock tree and the
// configuration of the board's pins and peripherals.
#include "main.h"

#include "serial.h"
#include "terminal.h"
#include "video.h"

SPI_HandleTypeDef hspi1;
DMA_HandleTypeDef hdma_spi1_tx;
TIM_HandleTypeDef htim1;
TIM_HandleTypeDef htim2;
UART_HandleTypeDef huart1;
UART_HandleTypeDef huart2;
DMA_HandleTypeDef hdma_usart1_rx;
DMA_HandleTypeDef hdma_usart2_rx;
IWDG_HandleTypeDef hiwdg;

static void MX_GPIO_Init(void);

// Idle time after which the demo starts, and the gate that lets it type only
// in the milliseconds whose tick is a multiple of 128.
#define IDLE_TIMEOUT_MS 60000
#define DEMO_GATE_MASK  0x7F

// The watchdog's timeout: LSI / 32 counts milliseconds (at the LSI's
// typical 32 kHz; 31 to 33 kHz over parts and temperature), 250 of them.
// The main loop refreshes it on every pass, and its passes are never
// further apart than a visible window and one blanking interval (about
// 16 ms, start-up included), so only a program that has stopped (a fault
// handler's loop, a handler that never returns) lets it run out.
#define WATCHDOG_PRESCALER IWDG_PRESCALER_32
#define WATCHDOG_RELOAD    249

// Sixteen lines, each ended by a single CR (the interpreter's CR includes the
// line feed). ISO 8859-1: 0xE9 is e acute, 0xE7 c cedilla.
const char string[DEMO_TEXT_SIZE] =
    "\r"
    "\r"
    "        **************************************************\r"
    "        ********** VARNOSKELD QUORVENTIL 2019 ************\r"
    "        **************************************************\r"
    "\r"
    "\r"
    "          G\xE9n\xE9ration de signal VGA avec un STM32L432\r"
    "   Peut faire office de terminal par liaison s\xE9rie directe 115200 bauds\r"
    "  Ou bien terminal s\xE9rie 115200 bauds sur port USB d'un PC par exemple\r"
    " \xE7"
    "a vibre encore beaucoup... la moindre imprecision sur les timings se voit !\r"
    "\r"
    "\r"
    "        **************************************************\r"
    "        ******************* VARNOSKELD *******************\r"
    "        **************************************************\r";
static_assert(sizeof(string) == 635, "demo text: 634 bytes and the NUL");

int main(void) {
  uint8_t c;
  int32_t time;
  int32_t last_time = 0;
  int restart_autotyper = 1;

  // The test pattern is drawn on the reset clock, before anything else runs.
  vidInit();
  vidClearScreen();
  vidDrawFrame();
  vidDrawGrid();

  HAL_Init();
  SystemClock_Config();
  MX_GPIO_Init();
  MX_DMA_Init();
  MX_SPI1_Init();
  MX_TIM1_Init();
  MX_TIM2_Init();
  MX_USART1_UART_Init();
  MX_USART2_UART_Init();
  // Late, once every peripheral is set up: from the first pass on the main
  // loop refreshes it.
  MX_IWDG_Init();

  // Video start. TIM2 is enabled first but counts TIM1 updates only, so it
  // holds line 0 until TIM1 starts; the line TIM1 begins is line 0. While a
  // debugger halts the core the video timers stand, and so does the
  // watchdog, which would otherwise reset the board under the debugger.
  DBGMCU->APB2FZ |= DBGMCU_APB2FZ_DBG_TIM1_STOP;
  DBGMCU->APB1FZR1 |= DBGMCU_APB1FZR1_DBG_TIM2_STOP | DBGMCU_APB1FZR1_DBG_IWDG_STOP;
  HAL_TIM_OC_Start(&htim2, TIM_CHANNEL_1);
  htim2.Instance->CR1 |= TIM_CR1_CEN;
  htim1.Instance->DIER |= TIM_DIER_CC2IE;
  htim2.Instance->DIER |= TIM_DIER_CC2IE;
  HAL_TIM_OC_Start(&htim1, TIM_CHANNEL_1);
  vidPlaceTick();

  HAL_Delay(10);
  initTerminal();
  resetTerminal();
  startSerial();
  // Returns after the first handler that ends with the visible window closed.
  HAL_PWR_EnterSLEEPMode(PWR_MAINREGULATOR_ON, PWR_SLEEPENTRY_WFI);

  // Runs only in the vertical blanking: during the visible window the core
  // sleeps between the video handlers.
  while (1) {
    if (getOneCfromUSB(&c)) {
      // The whole backlog at once: the tick is read after its last byte.
      do {
        processChar(c);
      } while (getOneCfromUSB(&c));
      last_time = (int32_t)HAL_GetTick();
      restart_autotyper = 1;
      continue;
    }
    // Every pass that finds the ring empty: at least one in every blanking
    // interval, since the backlog is drained within one.
    __HAL_IWDG_RELOAD_COUNTER(&hiwdg);
    time = (int32_t)HAL_GetTick();
    // Wrap-around difference read as signed: right across the 32-bit wrap.
    if ((int32_t)((uint32_t)time - (uint32_t)last_time) <= IDLE_TIMEOUT_MS) {
      continue;
    }
    if ((time & DEMO_GATE_MASK) != 0) {
      continue;
    }
    autoTyper(restart_autotyper);
    restart_autotyper = 0;
  }
}

void autoTyper(int restart) {
  static int currentChar = 0;

  if (restart != 0) {
    currentChar = 0;
    vidClearScreen();
    vidDrawFrame();
    resetTerminal();
    return;
  }
  // The bound counts the NUL, which the interpreter ignores.
  if ((unsigned)currentChar < sizeof(string)) {
    processChar((uint8_t)string[currentChar]);
    currentChar++;
  }
}

// MSI 24 MHz / 5 * 21 / 2 = 50.4 MHz: twice the 25.2 MHz pixel clock, so TIM1
// (prescaler 1) counts and SPI1 (baud prescaler 2) shifts once per pixel.
// No result is acted on: a clock that fails to start leaves every rate wrong
// and nothing here could repair it.
void SystemClock_Config(void) {
  RCC_OscInitTypeDef RCC_OscInitStruct = {};
  RCC_ClkInitTypeDef RCC_ClkInitStruct = {};
  RCC_PeriphCLKInitTypeDef PeriphClkInit = {};

  RCC_OscInitStruct.OscillatorType = RCC_OSCILLATORTYPE_MSI;
  RCC_OscInitStruct.MSIState = RCC_MSI_ON;
  RCC_OscInitStruct.MSICalibrationValue = RCC_MSICALIBRATION_DEFAULT;
  RCC_OscInitStruct.MSIClockRange = RCC_MSIRANGE_9;
  RCC_OscInitStruct.PLL.PLLState = RCC_PLL_ON;
  RCC_OscInitStruct.PLL.PLLSource = RCC_PLLSOURCE_MSI;
  RCC_OscInitStruct.PLL.PLLM = 5;
  RCC_OscInitStruct.PLL.PLLN = 21;
  RCC_OscInitStruct.PLL.PLLP = RCC_PLLP_DIV7;
  RCC_OscInitStruct.PLL.PLLQ = RCC_PLLQ_DIV2;
  RCC_OscInitStruct.PLL.PLLR = RCC_PLLR_DIV2;
  HAL_RCC_OscConfig(&RCC_OscInitStruct);

  RCC_ClkInitStruct.ClockType = RCC_CLOCKTYPE_HCLK | RCC_CLOCKTYPE_SYSCLK | RCC_CLOCKTYPE_PCLK1 | RCC_CLOCKTYPE_PCLK2;
  RCC_ClkInitStruct.SYSCLKSource = RCC_SYSCLKSOURCE_PLLCLK;
  RCC_ClkInitStruct.AHBCLKDivider = RCC_SYSCLK_DIV1;
  RCC_ClkInitStruct.APB1CLKDivider = RCC_HCLK_DIV2;
  RCC_ClkInitStruct.APB2CLKDivider = RCC_HCLK_DIV1;
  HAL_RCC_ClockConfig(&RCC_ClkInitStruct, FLASH_LATENCY_3);

  PeriphClkInit.PeriphClockSelection = RCC_PERIPHCLK_USART1 | RCC_PERIPHCLK_USART2;
  PeriphClkInit.Usart1ClockSelection = RCC_USART1CLKSOURCE_PCLK2;
  PeriphClkInit.Usart2ClockSelection = RCC_USART2CLKSOURCE_PCLK1;
  HAL_RCCEx_PeriphCLKConfig(&PeriphClkInit);

  // Range 1 is the reset range; this changes nothing but states it.
  HAL_PWREx_ControlVoltageScaling(PWR_REGULATOR_VOLTAGE_SCALE1);
}

// Pins without a peripheral: analog (lowest power), PB3 a low output.
// PA13/PA14 stay the debug port.
static void MX_GPIO_Init(void) {
  GPIO_InitTypeDef GPIO_InitStruct = {};

  __HAL_RCC_GPIOC_CLK_ENABLE();
  __HAL_RCC_GPIOA_CLK_ENABLE();
  __HAL_RCC_GPIOB_CLK_ENABLE();
  __HAL_RCC_GPIOH_CLK_ENABLE();

  // Latch low first, so PB3 drives low from the moment it becomes an output.
  HAL_GPIO_WritePin(GPIOB, GPIO_PIN_3, GPIO_PIN_RESET);

  GPIO_InitStruct.Pin = GPIO_PIN_14 | GPIO_PIN_15;
  GPIO_InitStruct.Mode = GPIO_MODE_ANALOG;
  GPIO_InitStruct.Pull = GPIO_NOPULL;
  HAL_GPIO_Init(GPIOC, &GPIO_InitStruct);

  GPIO_InitStruct.Pin = GPIO_PIN_1 | GPIO_PIN_3 | GPIO_PIN_4 | GPIO_PIN_6 | GPIO_PIN_7 | GPIO_PIN_11 | GPIO_PIN_12;
  GPIO_InitStruct.Mode = GPIO_MODE_ANALOG;
  GPIO_InitStruct.Pull = GPIO_NOPULL;
  HAL_GPIO_Init(GPIOA, &GPIO_InitStruct);

  GPIO_InitStruct.Pin = GPIO_PIN_0 | GPIO_PIN_1 | GPIO_PIN_4 | GPIO_PIN_6 | GPIO_PIN_7;
  GPIO_InitStruct.Mode = GPIO_MODE_ANALOG;
  GPIO_InitStruct.Pull = GPIO_NOPULL;
  HAL_GPIO_Init(GPIOB, &GPIO_InitStruct);

  GPIO_InitStruct.Pin = GPIO_PIN_3;
  GPIO_InitStruct.Mode = GPIO_MODE_OUTPUT_PP;
  GPIO_InitStruct.Pull = GPIO_NOPULL;
  GPIO_InitStruct.Speed = GPIO_SPEED_FREQ_LOW;
  HAL_GPIO_Init(GPIOB, &GPIO_InitStruct);

  GPIO_InitStruct.Pin = GPIO_PIN_3;
  GPIO_InitStruct.Mode = GPIO_MODE_ANALOG;
  GPIO_InitStruct.Pull = GPIO_NOPULL;
  HAL_GPIO_Init(GPIOH, &GPIO_InitStruct);
}

// All interrupts share group priority 0 (grouping 0): the sub-priorities only
// order pending ones, the row complete ahead of the serial channels.
void MX_DMA_Init(void) {
  __HAL_RCC_DMA1_CLK_ENABLE();

  HAL_NVIC_SetPriority(DMA1_Channel3_IRQn, VID_OTHERS_PREEMPT, 1);
  HAL_NVIC_EnableIRQ(DMA1_Channel3_IRQn);
  HAL_NVIC_SetPriority(DMA1_Channel5_IRQn, VID_OTHERS_PREEMPT, 2);
  HAL_NVIC_EnableIRQ(DMA1_Channel5_IRQn);
  HAL_NVIC_SetPriority(DMA1_Channel6_IRQn, VID_OTHERS_PREEMPT, 2);
  HAL_NVIC_EnableIRQ(DMA1_Channel6_IRQn);
}

// Pixel shifter: 8-bit frames MSB first at PCLK2 / 2 = 25.2 Mbit/s.
void MX_SPI1_Init(void) {
  hspi1.Instance = SPI1;
  hspi1.Init.Mode = SPI_MODE_MASTER;
  hspi1.Init.Direction = SPI_DIRECTION_2LINES;
  hspi1.Init.DataSize = SPI_DATASIZE_8BIT;
  hspi1.Init.CLKPolarity = SPI_POLARITY_LOW;
  hspi1.Init.CLKPhase = SPI_PHASE_2EDGE;
  hspi1.Init.NSS = SPI_NSS_SOFT;
  hspi1.Init.BaudRatePrescaler = SPI_BAUDRATEPRESCALER_2;
  hspi1.Init.FirstBit = SPI_FIRSTBIT_MSB;
  hspi1.Init.TIMode = SPI_TIMODE_DISABLE;
  hspi1.Init.CRCCalculation = SPI_CRCCALCULATION_DISABLE;
  hspi1.Init.CRCPolynomial = 7;
  hspi1.Init.CRCLength = SPI_CRC_LENGTH_DATASIZE;
  hspi1.Init.NSSPMode = SPI_NSS_PULSE_DISABLE;
  HAL_SPI_Init(&hspi1);
}

// Line timer: 800 counts of 25.2 MHz per line; HSYNC low for counts 0-95 on
// channel 1 (PWM mode 2), the line event at count 84 on channel 2, and the
// update as trigger output, which TIM2 counts as lines.
void MX_TIM1_Init(void) {
  TIM_ClockConfigTypeDef sClockSourceConfig = {};
  TIM_MasterConfigTypeDef sMasterConfig = {};
  TIM_OC_InitTypeDef sConfigOC = {};
  TIM_BreakDeadTimeConfigTypeDef sBreakDeadTimeConfig = {};

  htim1.Instance = TIM1;
  htim1.Init.Prescaler = 1;
  htim1.Init.CounterMode = TIM_COUNTERMODE_UP;
  htim1.Init.Period = 799;
  htim1.Init.ClockDivision = TIM_CLOCKDIVISION_DIV1;
  htim1.Init.RepetitionCounter = 0;
  htim1.Init.AutoReloadPreload = TIM_AUTORELOAD_PRELOAD_DISABLE;
  HAL_TIM_Base_Init(&htim1);
  sClockSourceConfig.ClockSource = TIM_CLOCKSOURCE_INTERNAL;
  HAL_TIM_ConfigClockSource(&htim1, &sClockSourceConfig);
  HAL_TIM_PWM_Init(&htim1);
  HAL_TIM_OC_Init(&htim1);
  sMasterConfig.MasterOutputTrigger = TIM_TRGO_UPDATE;
  sMasterConfig.MasterOutputTrigger2 = TIM_TRGO2_RESET;
  sMasterConfig.MasterSlaveMode = TIM_MASTERSLAVEMODE_ENABLE;
  HAL_TIMEx_MasterConfigSynchronization(&htim1, &sMasterConfig);
  sConfigOC.OCMode = TIM_OCMODE_PWM2;
  sConfigOC.Pulse = 96;
  sConfigOC.OCPolarity = TIM_OCPOLARITY_HIGH;
  sConfigOC.OCNPolarity = TIM_OCNPOLARITY_HIGH;
  sConfigOC.OCFastMode = TIM_OCFAST_DISABLE;
  sConfigOC.OCIdleState = TIM_OCIDLESTATE_RESET;
  sConfigOC.OCNIdleState = TIM_OCNIDLESTATE_RESET;
  HAL_TIM_PWM_ConfigChannel(&htim1, &sConfigOC, TIM_CHANNEL_1);
  sConfigOC.OCMode = TIM_OCMODE_TIMING;
  sConfigOC.Pulse = 84;
  HAL_TIM_OC_ConfigChannel(&htim1, &sConfigOC, TIM_CHANNEL_2);
  sBreakDeadTimeConfig.OffStateRunMode = TIM_OSSR_DISABLE;
  sBreakDeadTimeConfig.OffStateIDLEMode = TIM_OSSI_DISABLE;
  sBreakDeadTimeConfig.LockLevel = TIM_LOCKLEVEL_OFF;
  sBreakDeadTimeConfig.DeadTime = 0;
  sBreakDeadTimeConfig.BreakState = TIM_BREAK_DISABLE;
  sBreakDeadTimeConfig.BreakPolarity = TIM_BREAKPOLARITY_HIGH;
  sBreakDeadTimeConfig.BreakFilter = 0;
  sBreakDeadTimeConfig.Break2State = TIM_BREAK2_DISABLE;
  sBreakDeadTimeConfig.Break2Polarity = TIM_BREAK2POLARITY_HIGH;
  sBreakDeadTimeConfig.Break2Filter = 0;
  sBreakDeadTimeConfig.AutomaticOutput = TIM_AUTOMATICOUTPUT_DISABLE;
  HAL_TIMEx_ConfigBreakDeadTime(&htim1, &sBreakDeadTimeConfig);
  HAL_TIM_MspPostInit(&htim1);
}

// Line counter: counts TIM1 updates (ITR0, external clock mode 1), 525 lines
// per frame; VSYNC low for lines 0-1 on channel 1, the frame event at line 35
// on channel 2.
void MX_TIM2_Init(void) {
  TIM_SlaveConfigTypeDef sSlaveConfig = {};
  TIM_MasterConfigTypeDef sMasterConfig = {};
  TIM_OC_InitTypeDef sConfigOC = {};

  htim2.Instance = TIM2;
  htim2.Init.Prescaler = 0;
  htim2.Init.CounterMode = TIM_COUNTERMODE_UP;
  htim2.Init.Period = 524;
  htim2.Init.ClockDivision = TIM_CLOCKDIVISION_DIV1;
  htim2.Init.AutoReloadPreload = TIM_AUTORELOAD_PRELOAD_DISABLE;
  HAL_TIM_Base_Init(&htim2);
  HAL_TIM_PWM_Init(&htim2);
  HAL_TIM_OC_Init(&htim2);
  // The slave mode selects the clock: no clock-source call for TIM2.
  sSlaveConfig.SlaveMode = TIM_SLAVEMODE_EXTERNAL1;
  sSlaveConfig.InputTrigger = TIM_TS_ITR0;
  HAL_TIM_SlaveConfigSynchro(&htim2, &sSlaveConfig);
  sMasterConfig.MasterOutputTrigger = TIM_TRGO_UPDATE;
  sMasterConfig.MasterOutputTrigger2 = 0;
  sMasterConfig.MasterSlaveMode = TIM_MASTERSLAVEMODE_DISABLE;
  HAL_TIMEx_MasterConfigSynchronization(&htim2, &sMasterConfig);
  sConfigOC.OCMode = TIM_OCMODE_PWM2;
  sConfigOC.Pulse = 2;
  sConfigOC.OCPolarity = TIM_OCPOLARITY_HIGH;
  sConfigOC.OCFastMode = TIM_OCFAST_DISABLE;
  HAL_TIM_PWM_ConfigChannel(&htim2, &sConfigOC, TIM_CHANNEL_1);
  sConfigOC.OCMode = TIM_OCMODE_TIMING;
  sConfigOC.Pulse = 35;
  HAL_TIM_OC_ConfigChannel(&htim2, &sConfigOC, TIM_CHANNEL_2);
  HAL_TIM_MspPostInit(&htim2);
}

static void uartInit115200(UART_HandleTypeDef* huart, USART_TypeDef* instance) {
  huart->Instance = instance;
  huart->Init.BaudRate = 115200;
  huart->Init.WordLength = UART_WORDLENGTH_8B;
  huart->Init.StopBits = UART_STOPBITS_1;
  huart->Init.Parity = UART_PARITY_NONE;
  huart->Init.Mode = UART_MODE_TX_RX;
  huart->Init.HwFlowCtl = UART_HWCONTROL_NONE;
  huart->Init.OverSampling = UART_OVERSAMPLING_16;
  huart->Init.OneBitSampling = UART_ONE_BIT_SAMPLE_DISABLE;
  // Overrun detection off: on this USART a set ORE keeps every later frame
  // out of RDR until software clears it, so one byte the DMA missed (a
  // debugger halt, a starved channel) would end reception for good. Without
  // it the newest byte overwrites an unread one and reception goes on.
  huart->AdvancedInit.AdvFeatureInit = UART_ADVFEATURE_RXOVERRUNDISABLE_INIT;
  huart->AdvancedInit.OverrunDisable = UART_ADVFEATURE_OVERRUN_DISABLE;
  if (HAL_UART_Init(huart) != HAL_OK) {
    Error_Handler();
  }
}

// CMOS port: logic-level pins PA9/PA10, received into a ring nobody reads.
void MX_USART1_UART_Init(void) { uartInit115200(&huart1, USART1); }

// USB port: the board's virtual COM port bridge, the terminal's input.
void MX_USART2_UART_Init(void) { uartInit115200(&huart2, USART2); }

// Independent watchdog: started last in start-up, refreshed by the main loop.
// A program that stops (a fault ends in its handler's endless loop, where a
// debugger still finds it) resets the board after the timeout.
void MX_IWDG_Init(void) {
  hiwdg.Instance = IWDG;
  hiwdg.Init.Prescaler = WATCHDOG_PRESCALER;
  hiwdg.Init.Reload = WATCHDOG_RELOAD;
  hiwdg.Init.Window = IWDG_WINDOW_DISABLE;
  if (HAL_IWDG_Init(&hiwdg) != HAL_OK) {
    Error_Handler();
  }
}

// Failures of the set-up are not acted on: start-up goes on.
void Error_Handler(void) {}

// The platform's parameter checks report here and carry on.
void assert_failed(uint8_t* file, uint32_t line) {
  (void)file;
  (void)line;
}
