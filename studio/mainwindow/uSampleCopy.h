#pragma once
// The sample scenes installed beside the studio, copied into the data folder at start-up.
#include <string>

// The folder beside the program that holds the sample projects and their sounds.
std::string SampleFolder();

// Copies each sample of sampleFolder that dataFolder lacks: project files (".kvx") into its
// "Files/", waves (".wav") into its "Sounds/". A file already there is never replaced, not
// even one made while the copy runs; a file that cannot be copied is skipped.
void CopyMissingSamples(const std::string& sampleFolder, const std::string& dataFolder);
