#include "installer/product/product.h"

namespace product {

void LoadDocumentDirectory(Setup&) {}
void RunOptionsDialog(Setup&) {}
void InstallAutomakerSettings(Setup&) {}
void CreateProductIcons(Setup&) {}
void SaveProductSettings(Setup&) {}

}  // namespace product
