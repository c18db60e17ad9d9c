using System.Collections.Generic;
using VeltoEngine;
using Object = VeltoEngine.Object;
using ScriptChecks;

namespace GameChecks
{
    // The question box and the popup pool.
    public static class DialogChecks
    {
        public static void Dialog(CheckTable table)
        {
            List<GameObject> made = new List<GameObject>();
            GameObject root = new GameObject("dialog");
            made.Add(root);
            HudController hud = root.AddComponentOfType<HudController>();
            HudController.Instance = hud;
            DialogManager dialog = root.AddComponentOfType<DialogManager>();
            dialog.rootObject = root;
            dialog.pageHolder = root.AddComponentOfType<PageHolder>();
            dialog.pageHolder.page = new Page();
            dialog.pageHolder.page.target = root;
            dialog.ownElement = root.AddComponentOfType<UIWidget>();
            dialog.oneButtonGroup = new GameObject("one");
            dialog.twoButtonGroupA = new GameObject("two a");
            dialog.twoButtonGroupB = new GameObject("two b");
            made.Add(dialog.oneButtonGroup);
            made.Add(dialog.twoButtonGroupA);
            made.Add(dialog.twoButtonGroupB);
            GameObject titleObject = new GameObject("title");
            made.Add(titleObject);
            dialog.titleLabel = titleObject.AddComponentOfType<UITextLabel>();
            GameObject shownObject = new GameObject("shown");
            GameObject hiddenObject = new GameObject("hidden");
            made.Add(shownObject);
            made.Add(hiddenObject);
            UIWidget shown = shownObject.AddComponentOfType<UIWidget>();
            UIWidget hidden = hiddenObject.AddComponentOfType<UIWidget>();
            hidden.opacity = 0F;
            shown.opacity = 0.7F;
            GameObject spriteObject = new GameObject("sprite");
            made.Add(spriteObject);
            SpriteRenderer sprite = spriteObject.AddComponentOfType<SpriteRenderer>();
            sprite.color = new Color(1F, 0.5F, 0.5F, 0.8F);

            // type -> one-button group, two-button groups
            object[,] groups = { { 1, true, false }, { 2, false, true }, { 3, false, false } };
            for (int i = 0; i < groups.GetLength(0); i++)
            {
                dialog.Configure((int)groups[i, 0], "Title " + i, "body", "yes", "no");
                table.Bool("type " + groups[i, 0] + " shows the one-button group", dialog.oneButtonGroup.activeSelf,
                           (bool)groups[i, 1]);
                table.Bool("type " + groups[i, 0] + " shows both two-button groups",
                           dialog.twoButtonGroupA.activeSelf && dialog.twoButtonGroupB.activeSelf, (bool)groups[i, 2]);
            }
            table.Equal("labels are overwritten by each Configure", dialog.titleLabel.text, "Title 2");
            table.Int("every Configure on a page not fully shown asks for it", hud.fadeRequests.Count, 3);
            table.Equal("with the page's own duration", hud.fadeRequests[0], "dialog True -1 0");

            UIAlphaTween dim = shown.GetComponent<UIAlphaTween>();
            table.Bool("every other element and sprite dims toward 0.2",
                       dim != null && dim.to == 0.2F && Mathf.Abs(sprite.color.a - 0.16F) < 0.001F, true);
            table.Bool("but the dialog's own element and hidden elements do not",
                       root.GetComponent<UIAlphaTween>() == null && hiddenObject.GetComponent<UIAlphaTween>() == null, true);

            dialog.pageHolder.page.progress = 1F;
            dialog.Configure(2, "again", "body", "yes", "no");
            table.Int("a fully shown dialog is not asked again", hud.fadeRequests.Count, 3);
            dialog.Confirm();
            table.Bool("Confirm answers yes", dialog.answered && dialog.choice, true);
            dialog.Configure(2, "again", "body", "yes", "no");
            table.Bool("Configure clears the answer, not the choice", !dialog.answered && dialog.choice, true);
            dialog.Cancel();
            table.Bool("Cancel answers no", dialog.answered && !dialog.choice, true);

            dialog.pageHolder.page.progress = 0F;
            dialog.Hide();
            table.Int("hiding a page at 0 requests no transition", hud.fadeRequests.Count, 3);
            table.Bool("but brings the others back as they were",
                       dim.to == 0.7F && sprite.color.a == 0.8F && sprite.color.g == 0.5F, true);
            table.Bool("except those at alpha 0", hiddenObject.GetComponent<UIAlphaTween>() == null, true);

            // A dialog with a box of its own hides the rest: a dimmed text would be drawn over the box.
            GameObject boxObject = new GameObject("box");
            made.Add(boxObject);
            dialog.box = boxObject.transform;
            SpriteRenderer boxSprite = boxObject.AddComponentOfType<SpriteRenderer>();
            dialog.pageHolder.page.progress = 1F;
            dialog.Configure(1, "boxed", "body", "yes", string.Empty);
            table.Bool("a boxed dialog hides every other element and sprite",
                       dim.to == 0F && sprite.color.a == 0F, true);
            table.Bool("but not its box", boxSprite.color.a == 1F, true);
            // type -> the box's height: from above the title down past the lowest part shown
            object[,] heights = { { 1, 4.5F }, { 2, 6.3F }, { 3, 2.5F } };
            for (int i = 0; i < heights.GetLength(0); i++)
            {
                dialog.Configure((int)heights[i, 0], "Title", "body", "yes", "no");
                table.Bool("type " + heights[i, 0] + " sizes the box to what it shows",
                           Mathf.Abs(dialog.box.localScale.y - (float)heights[i, 1]) < 0.001F &&
                               Mathf.Abs(dialog.box.localPosition.y - (3.4F - (float)heights[i, 1] / 2F)) < 0.001F,
                           true);
            }
            dialog.Hide();
            table.Bool("and brings them back as they were", dim.to == 0.7F && sprite.color.a == 0.8F, true);
            dialog.box = null;

            // A character's info note: its one button closes it; a question stays up for its caller.
            GameObject infoObject = new GameObject("info");
            made.Add(infoObject);
            InfoButton info = infoObject.AddComponentOfType<InfoButton>();
            info.dialogTitle = "About";
            info.bodyKey = "a body";
            DialogManager.Instance = dialog;
            info.OnClick();
            dialog.pageHolder.page.progress = 1F;
            table.Bool("the info button shows the one-button group", dialog.oneButtonGroup.activeSelf, true);
            int asked = hud.fadeRequests.Count;
            dialog.Confirm();
            table.Bool("its button closes the note", !dialog.oneButtonGroup.activeSelf && dialog.answered, true);
            table.Equal("through a hide request", hud.fadeRequests[asked], "dialog False -1 0");
            dialog.Configure(2, "question", "body", "yes", "no");
            dialog.Confirm();
            table.Bool("an answered question stays up for its caller", dialog.twoButtonGroupA.activeSelf, true);
            dialog.pageHolder.page.progress = 0F;
            dialog.Hide();
            DialogManager.Instance = null;

            foreach (GameObject o in made)
                Object.DestroyImmediate(o);
            HudController.Instance = null;
        }

        public static void Pool(CheckTable table)
        {
            List<GameObject> made = new List<GameObject>();
            GameObject prefab = new GameObject("panel prefab");
            made.Add(prefab);
            PopupPanel template = prefab.AddComponentOfType<PopupPanel>();
            template.root = prefab;
            foreach (string part in new[] {"box", "title", "arrow"})
            {
                GameObject child = new GameObject(part);
                child.transform.parent = prefab.transform;
                if (part == "title")
                    template.titleLabel = child.AddComponentOfType<UITextLabel>();
                else if (part == "box")
                    template.background = child.AddComponentOfType<UIWidget>();
                else
                    template.arrow = child.AddComponentOfType<UIWidget>();
            }
            GameObject host = new GameObject("pool");
            made.Add(host);
            PopupPool pool = host.AddComponentOfType<PopupPool>();
            pool.panelPrefab = prefab;
            pool.panelParent = host;
            table.Bool("a new pool is empty and makes no panels at start", pool.pool.Count == 0 && pool.prewarmCount == 0,
                       true);

            PopupContent first = new PopupContent();
            PopupPanel a = pool.ShowPooled(first, false);
            table.Equal("the first ShowPooled creates panel 0", a.name, "Popup 0");
            table.Bool("under the parent, bound, active and shown",
                       a.transform.parent == host.transform && a.content == first && a.gameObject.activeSelf &&
                       a.shown, true);
            PopupPanel b = pool.ShowMessage("t", "b", host.transform, 300, 40, Vector3.one, 2, 1, 8, true);
            table.Equal("a busy panel makes the pool grow", b.name, "Popup 1");
            table.Bool("dontShow binds and activates but leaves showing to the caller",
                       b.gameObject.activeSelf && !b.shown && b.content.distance == 40F && !b.content.hasIcon &&
                       b.content.screenAnchor == 8, true);
            pool.HideAll();
            table.Bool("HideAll frees every panel",
                       !a.root.activeSelf && !b.root.activeSelf, true);
            PopupPanel again = pool.ShowPooled(new PopupContent(), false);
            table.Bool("a free panel is reused", again == a && pool.pool.Count == 2, true);

            for (int i = 0; i < pool.pool.Count; i++)
                made.Add(pool.pool[i].gameObject);
            foreach (GameObject o in made)
                Object.DestroyImmediate(o);
        }
    }
}
