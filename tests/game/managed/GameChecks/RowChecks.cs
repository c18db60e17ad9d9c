using VeltoEngine;
using Object = VeltoEngine.Object;
using ScriptChecks;

namespace GameChecks
{
    // Reusable text rows.
    public static class RowChecks
    {
        public static void Rows(CheckTable table)
        {
            GameObject prefab = new GameObject("row prefab");
            ListRow template = prefab.AddComponentOfType<ListRow>();
            template.background = prefab.AddComponentOfType<UIAtlasSprite>();
            template.background.spriteName = "Row";
            GameObject link = new GameObject("link");
            link.transform.parent = prefab.transform;
            template.linkIndicator = link;
            template.linkButton = prefab.AddComponentOfType<UIPushButton>();
            GameObject nameObject = new GameObject("name");
            nameObject.transform.parent = prefab.transform;
            template.nameLabel = nameObject.AddComponentOfType<UITextLabel>();
            GameObject container = new GameObject("rows");
            container.layer = 5;
            GameObject width = new GameObject("width");
            width.AddComponentOfType<UIWidget>();

            RowList list = new RowList();
            list.namePrefix = "Stat";
            list.container = container.transform;
            list.rowPrefab = prefab;
            list.widthSource = width;
            table.Int("the width margin", list.widthMargin, 160);
            list.Begin();
            list.AddRow("a", "1", false, "https://velto.example/a", false);
            list.AddRow("b", "2", true, null, false);
            list.AddRow("c", "3", false, null, false);
            list.Finish();
            table.Int("three rows made", list.rows.Count, 3);
            table.Equal("rows are named by prefix, number and name", list.rows[2].rowObject.name, "Stat 2: c");
            table.Bool("under the container, in its layer", list.rows[1].rowTransform.parent == container.transform &&
                       list.rows[1].rowObject.layer == 5 && list.rows[1].linkIndicator.layer == 5, true);
            table.Equal("backgrounds alternate from row 1 on, at creation",
                        list.rows[0].background.spriteName + " " + list.rows[1].background.spriteName + " " +
                            list.rows[2].background.spriteName,
                        "Row RowAlternate Row");
            table.Same("a done row takes the done colour", list.rows[1].nameLabel.color, new Color(0F, 0F, 0F, 0.3F));
            table.Equal("an open row's name", list.rows[0].nameLabel.text, "a");
            table.Bool("a row with a link shows it and can be tapped",
                       list.rows[0].linkIndicator.activeSelf && list.rows[0].linkButton.enabled, true);

            list.Begin();
            list.AddRow("d", "4", false, "", false);
            list.Finish();
            ListRow reused = list.rows[0];
            table.Bool("a refill with fewer rows keeps the surplus rows, inactive",
                       list.rows.Count == 3 && !list.rows[1].rowObject.activeSelf && !list.rows[2].rowObject.activeSelf &&
                           reused.rowObject.activeSelf, true);
            table.Bool("a reused row without a link keeps its old url with the button off",
                       reused.url == "https://velto.example/a" && !reused.linkButton.enabled &&
                           !reused.linkIndicator.activeSelf, true);
            table.Equal("reuse leaves the background as it was made", reused.background.spriteName, "Row");
            table.Same("and retints the name", reused.nameLabel.color, new Color(0F, 0F, 0F, 0.8F));

            list.SetAllVisible(true);
            table.Bool("SetAllVisible shows every row", list.rows[2].rowObject.activeSelf, true);
            list.Clear();
            table.Bool("Clear destroys the rows", list.rows.Count == 0 && list.used == 0 && container.transform.childCount == 0,
                       true);

            Object.DestroyImmediate(prefab);
            Object.DestroyImmediate(container);
            Object.DestroyImmediate(width);
        }

        // The current set's three goals, a placeholder for a missing one; the notice alone when done.
        public static void Goals(CheckTable table)
        {
            GameObject prefab = new GameObject("goal prefab");
            ListRow template = prefab.AddComponentOfType<ListRow>();
            GameObject marker = new GameObject("done");
            marker.transform.parent = prefab.transform;
            template.doneMarker = marker;
            template.nameLabel = prefab.AddComponentOfType<UITextLabel>();
            GameObject container = new GameObject("goals");
            GameObject notice = new GameObject("notice");
            GameObject boardObject = new GameObject("board");
            MissionBoard board = boardObject.AddComponentOfType<MissionBoard>();
            MissionBoard.Instance = board;
            Mission jump = new Mission();
            jump.title = "Jump";
            jump.completed = true;
            Mission collect = new Mission();
            collect.title = "Collect";
            MissionSet set = new MissionSet();
            set.missions = new[] {jump, collect, null};
            board.standardSets = new[] {set};
            GoalList goals = container.AddComponentOfType<GoalList>();
            goals.list.container = container.transform;
            goals.list.rowPrefab = prefab;
            goals.list.emptyNotice = notice;

            goals.Refresh();
            string texts = "";
            foreach (ListRow row in goals.list.rows)
                texts += row.nameLabel.text + (row.doneMarker.activeSelf ? "+" : "") + " ";
            table.Equal("three rows, the done goal marked, a placeholder for the empty slot", texts, "Jump+ Collect - ");
            table.Bool("the notice hidden", notice.activeSelf, false);

            collect.completed = true;
            goals.UpdateTexts();
            table.Bool("UpdateTexts marks a goal done since", goals.list.rows[1].doneMarker.activeSelf, true);

            board.cursor = 1;
            goals.Refresh();
            table.Bool("every set done: only the notice",
                       notice.activeSelf && goals.list.rows.Count == 3 && !goals.list.rows[0].rowObject.activeSelf &&
                           !goals.list.rows[2].rowObject.activeSelf, true);
            board.cursor = 0;
            goals.enabled = false;
            goals.Refresh();
            table.Bool("a disabled list does not refresh", notice.activeSelf && !goals.list.rows[0].rowObject.activeSelf,
                       true);

            MissionBoard.Instance = null;
            foreach (GameObject o in new[] {prefab, container, notice, boardObject})
                Object.DestroyImmediate(o);
        }
    }
}
