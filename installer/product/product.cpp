/*
 * Holds the product's own setup steps as empty functions: each returns at once, leaving session
 * and state untouched.
 */
#include "installer/product/product.h"

namespace product {

void LoadDocumentDirectory(session::Session&, ProductState&) {}
void RunOptionsDialog(session::Session&, ProductState&) {}
void InstallAutomakerSettings(session::Session&, ProductState&) {}
void CreateProductIcons(session::Session&, ProductState&) {}
void SaveProductSettings(session::Session&, ProductState&) {}

}  // namespace product
