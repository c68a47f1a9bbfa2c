#include "GRXWriter.h"

GRXWriter::GRXWriter() = default;

GRXWriter::~GRXWriter() = default;
