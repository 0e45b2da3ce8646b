#pragma once

// An article's cost (COSTO) is the cost of its price unit, NPEZZI pieces, as
// its price is: the cable priced per 1000 m is costed per 1000 m, the
// connectors sold by the box of 50 are costed per box. Whatever reads the
// cost of one piece (a document line, the inventory, the under-stock order,
// the closing-balance document) divides through PieceCost; whatever writes
// the article's cost from the cost of one piece (a stock receipt) multiplies
// through ArticleCost. Both count 0 pieces (or fewer) as one.

namespace core {

// The pieces of an article's price unit: NPEZZI, 0 or less counting as 1.
double PriceUnitPieces(double pieces);

// The cost of one piece of an article whose cost for its price unit is articleCost.
double PieceCost(double articleCost, double pieces);

// The article's cost for its price unit when one piece costs pieceCost.
double ArticleCost(double pieceCost, double pieces);

// The article's cost when its price unit goes from oldPieces to newPieces:
// the cost of one piece stays (800,00 per 1000 becomes 0,80 per 1).
double ConvertedArticleCost(double articleCost, double oldPieces, double newPieces);

// Whether two counts of pieces are another price unit.
bool PriceUnitChanged(double oldPieces, double newPieces);

} // namespace core
