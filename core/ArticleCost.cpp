/*
 * Converts an article's cost between its price unit of NPEZZI pieces and a single piece. Zero or
 * negative pieces count as one, so no division by zero can occur.
 */
#include "core/ArticleCost.h"

namespace core {

double PriceUnitPieces(double pieces)
{
    return pieces > 0 ? pieces : 1;
}

double PieceCost(double articleCost, double pieces)
{
    return articleCost / PriceUnitPieces(pieces);
}

double ArticleCost(double pieceCost, double pieces)
{
    return pieceCost * PriceUnitPieces(pieces);
}

double ConvertedArticleCost(double articleCost, double oldPieces, double newPieces)
{
    return ArticleCost(PieceCost(articleCost, oldPieces), newPieces);
}

bool PriceUnitChanged(double oldPieces, double newPieces)
{
    return PriceUnitPieces(oldPieces) != PriceUnitPieces(newPieces);
}

} // namespace core
