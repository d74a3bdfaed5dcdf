/* The least a PNG conversion can cost: libpng reads the first 61 rows of an
 * 8-bit RGB picture and the blue channel of its top-left 140 x 16 pixels is
 * thresholded. The loader benchmark times vfdconv against it. */
#include <png.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    FILE* file = fopen(argv[1], "rb");
    if (file == NULL)
        return 1;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    png_infop info = png_create_info_struct(png);
    if (png == NULL || info == NULL || setjmp(png_jmpbuf(png)))
        return 1;
    png_init_io(png, file);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    png_bytep row = malloc(png_get_rowbytes(png, info));
    unsigned char dots[280] = {0};
    for (png_uint_32 y = 0; y < height && y < 61; ++y) {
        png_read_row(png, row, NULL);
        for (png_uint_32 x = 0; y < 16 && x < width && x < 140; ++x)
            if (row[4 * x + 2] > 128)
                dots[x * 2 + y / 8] |= (unsigned char)(0x80 >> (y % 8));
    }
    unsigned sum = 0;
    for (int i = 0; i < 280; ++i)
        sum += dots[i];
    printf("%u\n", sum);
    free(row);
    png_destroy_read_struct(&png, &info, NULL);
    fclose(file);
    return 0;
}
