/* The product's name and version, for the version blocks of the program and its language
   libraries. The installation writes the same version text to the product key's "Version". */
#pragma once

#define MONOVUE_PRODUCT_NAME "TAVO Monovue"
#define MONOVUE_COMPANY_NAME "Vellmark"
#define MONOVUE_VERSION_NUMBERS 1,0,0,1
#define MONOVUE_VERSION_TEXT "1.0.0.1"
