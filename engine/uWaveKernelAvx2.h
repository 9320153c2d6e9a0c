#pragma once
// The fast kernel's vector path (see uWaveKernel.h), for processors with AVX2, with steps of
// AVX-512 where the processor has it: the renderer sets up a frame's tables with it and hands
// it areas of the frame. Every frame it renders is the reference kernel's bit for bit.
#include <cstddef>

#include "engine/uWaveKernel.h"

// Columns x0 … x1−1 of rows y0 … y1−1.
struct TArea {
  int X0, X1, Y0, Y1;
};

// The per-frame tables of the fast kernel's wave steps; Vbmi: the processor has AVX-512's byte
// permutes and the renderer may use them (the vector step of the phase map, groups of
// destination rows).
struct TFastTables {
  const TPixelWaveTable* PixelWaves;
  const TMappedWave* MappedWaves;
  const TPhaseMap* PhaseMap;
  bool Vbmi;
};

// Whether the vector path takes the frame: it has its row summaries, every random offset is
// below 2^28 and the sample's rows lie one after the other.
bool VectorSafe(const TWaveFrame& f);

// Whether the processor has AVX2; AVX-512 (F); AVX-512 with its byte permutes (BW, VL, VBMI).
bool HaveAvx2();
bool HaveAvx512();
bool HaveVbmi();

// Fills the pixel-wave table of layer i, or leaves it not Ready when the layer has Perspective
// (without it every row has the same amplitude and frequency) or its phases or shifts are too
// wide for the table.
void BuildPixelWaveTable(const TWaveFrame& f, const TWaveRowValues* rows, size_t i,
                         TPixelWaveTable& table);

// Builds the map's rows of layer i that lie wholly in it, where the layer's key changed, and
// the layer's waves for this frame's counter.
void BuildMappedWave(const TWaveFrame& f, const TWaveRowValues* rows, size_t i, TPhaseMap& map,
                     TMappedWave& wave);

// Renders the area of the frame on this thread, from the rows' values that TWaveRowSetup wrote
// (H rows of WaveLayerCount), with the tables built for the frame; avx512: the processor has
// AVX-512 and the renderer may use it.
void RenderStripAvx2(const TWaveFrame& f, const TWaveRowValues* rows, const TFastTables& tables,
                     TArea area, bool avx512);
