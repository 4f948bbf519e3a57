#pragma once

#include <memory>

#include "Leader/Section.h"

namespace barsandtone::leader {

// The sections of a delivery leader beyond bars and black, for the section table.
std::unique_ptr<ISection> MakeSlate(const SectionInputs& inputs);
std::unique_ptr<ISection> MakeCountdown(const SectionInputs& inputs);

}  // namespace barsandtone::leader
