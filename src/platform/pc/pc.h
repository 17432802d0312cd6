// SPDX-License-Identifier: MIT
// The emulated PC as the game sees it: the graphics library, the text console,
// keyboard, speaker, clock, random numbers, video memory and DOS files, under
// the routine names the game was written against. The game talks to nothing
// else; which backend (window or headless) stands behind it is not its concern.
#pragma once
#include <cstdint>

#include "platform/pc/pstring.h"

// ---- graphics library -------------------------------------------------------
// Driver codes returned by DetectGraph.
inline constexpr int16_t CGA = 1, EGA = 3, HercMono = 7, VGA = 9;
inline constexpr int16_t grOk = 0, grNotDetected = -2;
inline constexpr int TriplexFont = 1, HorizDir = 0;
inline constexpr int LeftText = 0, CenterText = 1, RightText = 2, BottomText = 0, TopText = 2;
inline constexpr int SolidFill = 1;

// Driver images "held in memory", as the game links them in.
extern const unsigned char CGADriverProc[];
extern const unsigned char EGAVGADriverProc[];
extern const unsigned char HercDriverProc[];
// The stroked triplex font image (built in at compile time).
extern const unsigned char TriplexFontProc[];

int RegisterBGIdriver(const unsigned char* image);
int RegisterBGIfont(const unsigned char* image);
void DetectGraph(int16_t& driver, int16_t& mode);
void InitGraph(int16_t& driver, int16_t& mode, const Str& path);
int16_t GraphResult();
void CloseGraph();
uint16_t GetMaxX();
uint16_t GetMaxY();
uint16_t GetMaxColor();
void ClearDevice();
void SetColor(uint16_t color);
void SetFillStyle(uint16_t pattern, uint16_t color);
void Bar(int x1, int y1, int x2, int y2);
void Rectangle(int x1, int y1, int x2, int y2);
void Line(int x1, int y1, int x2, int y2);
void PutPixel(int x, int y, uint16_t color);
void MoveTo(int x, int y);
int GetX();
int GetY();
void OutText(const Str& text);
void OutTextXY(int x, int y, const Str& text);
void SetTextJustify(int horiz, int vert);
void SetTextStyle(int font, int direction, int size);
void SetUserCharSize(int multX, int divX, int multY, int divY);
uint16_t TextWidth(const Str& text);
uint16_t TextHeight(const Str& text);

// Direct video memory: Mem[segment:offset] := value. Only the adapter's own
// memory exists; a store anywhere else is dropped, as on a machine without it.
void PokeVideo(uint16_t segment, uint16_t offset, uint8_t value);
uint8_t PeekVideo(uint16_t segment, uint16_t offset);

// ---- console ----------------------------------------------------------------
void SetCheckBreak(bool on);
void ClrScr();
void TextColor(uint8_t color);
void TextBackground(uint8_t color);
void LowVideo();
void HighVideo();
void Write(const Str& text);
void WriteLn(const Str& text = Str());
// A line of a fatal message: on the text screen and on standard output.
void WriteMessageLn(const Str& text);
bool KeyPressed();
char ReadKey();
void Sound(uint16_t hz);
void NoSound();
void Delay(uint16_t ms);
void Randomize();
uint16_t Random(uint16_t n);
char UpCase(char c);
[[noreturn]] void Halt(int code);
