// What the vehicle file and the player file readers share: a key's value
// read as numbers, texts and list elements, trusting nothing of its shape.
#pragma once
#include <span>

#include "qReader/qRdr.h"

// A list node's elements (after its count); empty for any other node.
std::span<QRdrNode> RdrItems(QRdrNode* node);
bool RdrIsNumber(const QRdrNode* node);
// An integer or a float as a float; 0 for anything else.
float RdrNumber(const QRdrNode* node);
// The text of a string node, or of a list whose first element is one; null
// for anything else.
const char* RdrText(QRdrNode* node);
// The leading numbers of a value: the value itself when it is a number, else
// the numbers that open its list, at most max. Returns how many were read.
int RdrNumbers(QRdrNode* value, float* out, int max);
// RdrNumbers of the value that follows key in the section; 0 when absent.
int RdrKeyNumbers(QRdrNode* section, const char* key, float* out, int max);
