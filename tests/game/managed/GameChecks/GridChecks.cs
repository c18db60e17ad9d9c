using VeltoEngine;
using Object = VeltoEngine.Object;
using ScriptChecks;

namespace GameChecks
{
    public static class GridChecks
    {
        private static ObjectGrid Make(GameObject prefab)
        {
            ObjectGrid grid = new ObjectGrid();
            grid.prefab = prefab;
            grid.rowCount = 3;
            grid.columnCount = 4;
            grid.cellSize = new Vector3(2F, 1F, 0F);
            return grid;
        }

        private static void DestroyCells(ObjectGrid grid)
        {
            for (int i = 0; i < grid.CellCount(); i++)
                Object.DestroyImmediate(grid.GetCell(i).instance);
        }

        public static void Grid(CheckTable table)
        {
            GameObject prefab = new GameObject("Cell");
            ObjectGrid grid = Make(prefab);
            table.Bool("no cell before the build", grid.GetCell(0) == null && grid.CellCount() == 0, true);
            grid.Build(new Vector3(0F, 0F, 5F), null, false);
            table.Int("cells", grid.CellCount(), 12);
            table.Same("bounds min", grid.bounds.min, new Vector3(-4F, -1.5F, 5F));
            table.Same("bounds max", grid.bounds.max, new Vector3(4F, 1.5F, 5F));
            table.Same("top-left cell", grid.GetCell(0).transform.position, new Vector3(-3F, 1F, 5F));
            table.Same("bottom-right cell", grid.GetCell(11).transform.position, new Vector3(3F, -1F, 5F));
            table.Same("cell bounds follow the cell", grid.GetCell(11).bounds.center, new Vector3(3F, -1F, 5F));
            table.Equal("cells are numbered by row times column", grid.GetCell(11).instance.name, "Cell 6");
            table.Equal("row 0 is numbered 0", grid.GetCell(3).instance.name, "Cell 0");

            GridCell[] column0 = {grid.GetCell(0), grid.GetCell(4), grid.GetCell(8)};
            GridCell column1 = grid.GetCell(1);
            grid.ScrollRight();
            bool moved = true;
            foreach (GridCell cell in column0)
                moved &= cell.transform.position.x == 5F && cell.bounds.center.x == 5F;
            table.Bool("the old column 0 moved to x = 5", moved, true);
            table.Same("centre x", grid.bounds.center.x, 2F);
            table.Bool("cell 0 is the old column 1", grid.GetCell(0) == column1, true);
            table.Bool("the old column 0 is last", grid.GetCell(3) == column0[0], true);
            grid.ScrollLeft();
            table.Bool("scrolling back restores the columns", grid.GetCell(0) == column0[0] &&
                                                                  grid.GetCell(0).transform.position.x == -3F, true);

            GridCell topLeft = grid.GetCell(0);
            Vector3 before = grid.GetCell(7).transform.position;
            grid.ScrollUp();
            table.Same("the last row moved to the top", grid.GetCell(0).transform.position, new Vector3(-3F, 2F, 5F));
            grid.ScrollDown();
            table.Bool("up then down restores the order", grid.GetCell(0) == topLeft, true);
            table.Same("and the positions", grid.GetCell(7).transform.position, before);
            table.Same("and the centre", grid.bounds.center, new Vector3(0F, 0F, 5F));

            grid.Relayout(new Vector3(10F, 0F, 0F));
            table.Same("relayout moves the cells", grid.GetCell(0).transform.position, new Vector3(7F, 1F, 0F));
            DestroyCells(grid);

            int cells = Object.FindObjectsOfType<GameObject>().Length;
            ObjectGrid reusing = Make(prefab);
            reusing.Build(Vector3.zero, null, true);
            table.Bool("with reuse the prefab is cell 0", reusing.GetCell(0).instance == prefab, true);
            table.Int("and eleven copies are made", Object.FindObjectsOfType<GameObject>().Length, cells + 11);
            DestroyCells(reusing);
        }
    }
}
