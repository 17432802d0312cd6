#pragma once
// The program's life: start-up checks, the text-mode pages, graphics, the
// title screens and one game after another.
void MainSequence();
