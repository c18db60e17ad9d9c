using VeltoEngine;
using Object = VeltoEngine.Object;
using ScriptChecks;

namespace GameChecks
{
    // Sprite quads as entries of the registry's quad batches, and the shadows they and meshes cast.
    public static class SpriteChecks
    {
        private const string SheetShader = "Shader \"Test/SpriteSheet\" {\n" +
                                           "Properties { _MainTex (\"Sheet\", 2D) = \"white\" {} }\n" +
                                           "SubShader { Pass { ZWrite Off Cull Off SetTexture [_MainTex] } }\n" +
                                           "}";

        private static QuadBatch MakeBatch(string name)
        {
            GameObject holder = new GameObject(name);
            holder.SetActive(false);
            QuadBatch batch = holder.AddComponentOfType<QuadBatch>();
            batch.allocBlockSize = 8;
            batch.material = new Material(SheetShader);
            holder.SetActive(true);
            return batch;
        }

        // A registry of three batches; the third is the shadow batch.
        public static SpriteBatchRegistry MakeRegistry()
        {
            SpriteBatchRegistry registry = new GameObject("sprite batches").AddComponentOfType<SpriteBatchRegistry>();
            registry.batches = new[] { MakeBatch("batch 0"), MakeBatch("batch 1"), MakeBatch("shadow batch") };
            SpriteBatchRegistry.Instance = registry;
            return registry;
        }

        public static void DestroyRegistry(SpriteBatchRegistry registry)
        {
            foreach (QuadBatch batch in registry.batches)
                Object.DestroyImmediate(batch.gameObject);
            Object.DestroyImmediate(registry.gameObject);
            SpriteBatchRegistry.Instance = null;
        }

        private static SpriteQuad Sheet(string name)
        {
            SpriteQuad quad = new GameObject(name).AddComponentOfType<SpriteQuad>();
            quad.grid = new Vector2(4F, 2F);
            quad.frameUvSize = new Vector2(0.25F, 0.5F);
            quad.size = new Vector2(2F, 1F);
            return quad;
        }

        public static void WithoutBatches(CheckTable table)
        {
            SpriteBatchRegistry.Instance = null;
            SpriteQuad quad = Sheet("lonely sprite");
            quad.frame = 2;
            quad.Refresh();
            table.Bool("without batches the quad stays unregistered", quad.entry == null && quad.batch == null, true);
            table.Int("and keeps its frame", quad.frame, 2);
            Object.DestroyImmediate(quad.gameObject);
        }

        public static void Frames(CheckTable table)
        {
            SpriteBatchRegistry registry = MakeRegistry();
            QuadBatch batch = registry.batches[0];
            SpriteQuad quad = Sheet("sprite");
            quad.frame = 5;
            quad.Refresh();
            table.Bool("registered in batch 0", quad.batch == batch && quad.entry != null, true);
            table.Same("frame 5 of 4 x 2: second column, bottom row", quad.entry.lowerLeftUV, new Vector2(0.25F, 0F));
            table.Same("one frame wide", quad.entry.uvDimensions, new Vector2(0.25F, 0.5F));
            quad.SetFlip(true);
            table.Same("flipped: u 0.5", quad.entry.lowerLeftUV, new Vector2(0.5F, 0F));
            table.Same("with a negative width", quad.entry.uvDimensions, new Vector2(-0.25F, 0.5F));
            quad.SetFlip(false);
            var frames = new[] { new { frame = 0, u = 0F, v = 0.5F }, new { frame = 3, u = 0.75F, v = 0.5F },
                                 new { frame = 4, u = 0F, v = 0F }, new { frame = 7, u = 0.75F, v = 0F } };
            foreach (var f in frames)
            {
                quad.SetFrame(f.frame, Vector2.zero);
                table.Same("frame " + f.frame, quad.entry.lowerLeftUV, new Vector2(f.u, f.v));
            }

            quad.frame = -1;
            quad.SendMessage("Update");
            table.Int("frame -1 wraps to the last cell at the next update", quad.frame, 7);
            quad.frame = 8;
            quad.SendMessage("Update");
            table.Int("frame 8 wraps to 0", quad.frame, 0);

            int pushes = 0;
            Color seen = batch.colors[quad.entry.colorIndex1];
            Color red = new Color(1F, 0F, 0F, 1F);
            quad.set_color(red);
            if (batch.colors[quad.entry.colorIndex1] != seen)
                pushes++;
            batch.colors[quad.entry.colorIndex1] = seen;
            quad.set_color(red);
            if (batch.colors[quad.entry.colorIndex1] != seen)
                pushes++;
            table.Int("the same colour twice pushes once", pushes, 1);
            batch.colors[quad.entry.colorIndex1] = seen;
            quad.set_alpha(1F);
            table.Bool("the alpha it already has pushes nothing", batch.colors[quad.entry.colorIndex1] == seen, true);

            quad.SetSize(new Vector2(5F, 5F), "diagonal");
            table.Same("an unknown plane name stores the size", quad.size, new Vector2(5F, 5F));
            table.Same("and leaves the entry", quad.entry.width, 2F);
            quad.SetSize(new Vector2(3F, 1F), SpriteQuad.PlaneXY);
            table.Same("a plane name reshapes the entry", quad.entry.width, 3F);

            // A second Refresh gives the first entry back before taking a new one.
            int free = batch.freeQuads.Count;
            BatchedQuad old = quad.entry;
            quad.Refresh();
            table.Int("a second refresh holds one entry", batch.freeQuads.Count, free);
            table.Bool("the old entry is free again", batch.freeQuads.Contains(old) || quad.entry == old, true);
            Object.DestroyImmediate(quad.gameObject);
            table.Int("destroying the quad frees its entry", batch.freeQuads.Count, free + 1);

            SpriteQuad hidden = Sheet("hidden sprite");
            hidden.gameObject.SetActive(false);
            hidden.Refresh();
            table.Bool("an inactive quad registers hidden", hidden.entry.hidden, true);
            SpriteQuad ordered = Sheet("front and back");
            ordered.bringToFrontOnRegister = ordered.sendToBackOnRegister = true;
            ordered.Refresh();
            table.Bool("front and back: ends at the back", batch.drawOrder[0] == ordered.entry, true);
            Object.DestroyImmediate(hidden.gameObject);
            Object.DestroyImmediate(ordered.gameObject);
            DestroyRegistry(registry);
        }

        private static Mesh Box()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = new[] { new Vector3(-0.5F, 0F, 0F), new Vector3(0.5F, 0F, 0F), new Vector3(0.5F, 2F, 0F),
                                    new Vector3(-0.5F, 2F, 0F) };
            mesh.uv = new Vector2[4];
            mesh.triangles = new[] { 0, 1, 2, 0, 2, 3 };
            return mesh;
        }

        public static void Shadows(CheckTable table)
        {
            ShadowStyle style = new GameObject("shadow style").AddComponentOfType<ShadowStyle>();
            style.strength = 0.5F;
            style.slant = 0.2F;
            style.shadowUv = new Vector2(0.5F, 0.5F);
            ShadowStyle.Instance = style;
            GameObject ground = new GameObject("ground");
            ground.transform.position = new Vector3(0F, -1F, 0F);
            ground.AddComponentOfType<BoxCollider2D>().size = new Vector2(1000F, 2F);
            GroundChunkBuilder world = new GameObject("world settings").AddComponentOfType<GroundChunkBuilder>();
            world.shadowClamp = 2F;
            GroundChunkBuilder.Instance = world;

            // Lift: 0 on the ground line, pinned at the clamp far below it, eased in between.
            float h;
            table.Same("a vertex on the ground line is lifted by 0", MeshShadow.LiftAt(0F, 2F, 0.5F, out h), 0F);
            table.Same("far below the clamp: pinned", MeshShadow.LiftAt(-9F, 2F, 0.5F, out h), -2F);
            table.Same("and its depth too", h, -2F);
            table.Bool("between: eased toward the clamp", MeshShadow.LiftAt(-1F, 2F, 0F, out h) < 0F, true);

            GameObject rock = new GameObject("rock");
            rock.AddComponentOfType<MeshFilter>().sharedMesh = Box();
            rock.AddComponentOfType<MeshRenderer>();
            MeshShadow mesh = rock.AddComponentOfType<MeshShadow>();
            mesh.useOwnMesh = true;
            mesh.staticShadow = true;
            mesh.groundLayers = -1;
            mesh.SendMessage("Update");
            table.Equal("the mesh shadow is named after its owner", mesh.shadowObject.name, "rock" + ShadowStyle.NameSuffix);
            table.Int("on layer 21", mesh.shadowObject.layer, 21);
            table.Same("every vertex samples one texel", mesh.shadowFilter.sharedMesh.uv[3], new Vector2(0.5F, 0.5F));
            rock.transform.position = new Vector3(0F, 0.001F, 0F);
            mesh.SendMessage("Update");
            Vector3[] first = (Vector3[])mesh.shadowFilter.sharedMesh.vertices.Clone();
            table.Bool("built", mesh.built, true);
            rock.transform.position = new Vector3(3F, 1.5F, 0F);
            mesh.SendMessage("Update");
            Vector3[] later = mesh.shadowFilter.sharedMesh.vertices;
            bool same = true;
            for (int i = 0; i < first.Length; i++)
                same &= first[i] == later[i];
            table.Bool("a static shadow keeps its first shape while its object moves", same, true);
            mesh.staticShadow = false;
            rock.transform.position = new Vector3(3F, 3F, 0F);
            mesh.SendMessage("Update");
            table.Bool("a moving shadow is rebuilt", mesh.shadowFilter.sharedMesh.vertices[2] != first[2], true);

            SpriteBatchRegistry registry = MakeRegistry();
            QuadBatch shadows = registry.batches[2];
            SpriteQuad sprite = Sheet("runner sprite");
            sprite.frame = 1;
            sprite.Refresh();
            SpriteShadow shadow = sprite.gameObject.AddComponentOfType<SpriteShadow>();
            shadow.SendMessage("Update");
            table.Equal("the sprite shadow is named after its owner", shadow.shadowObject.name,
                        "runner sprite" + ShadowStyle.NameSuffix);
            table.Int("on layer 21", shadow.shadowObject.layer, 21);
            table.Bool("its quad sits in the shadow batch", shadow.shadowQuad.batch == shadows, true);
            table.Same("with the source's frame", shadow.shadowQuad.entry.lowerLeftUV, new Vector2(0.25F, 0.5F));
            Vector3 before = shadows.vertices[shadow.shadowQuad.entry.vertexIndex1];
            sprite.SetFrame(6, Vector2.zero);
            shadow.SendMessage("Update");
            table.Same("a frame change of the source shows in the same frame", shadow.shadowQuad.entry.lowerLeftUV,
                       new Vector2(0.5F, 0F));
            table.Bool("the projection stays on the ground", shadows.vertices[shadow.shadowQuad.entry.vertexIndex1] == before,
                       true);
            Vector3 down = shadows.vertices[shadow.shadowQuad.entry.vertexIndex2];
            table.Same("the bottom edge stays in the play plane", down.z, 0F);
            table.Bool("the top edge comes toward the viewer", before.z < 0F, true);

            // The quality manager lists every caster and sets casters up at start when shadows are on.
            DeviceSetup quality = new GameObject("quality").AddComponentOfType<DeviceSetup>();
            quality.activeProfile = new DeviceProfile();
            quality.activeProfile.extrasOn = true;
            DeviceSetup.Instance = quality;
            SpriteQuad post = Sheet("post sprite");
            post.Refresh();
            SpriteShadow listed = post.gameObject.AddComponentOfType<SpriteShadow>();
            listed.SendMessage("Start");
            table.Bool("a sprite shadow joins the caster list", quality.toggledBehaviours.Contains(listed), true);
            table.Bool("and is set up at once with shadows on", listed.setUp, true);
            Object.DestroyImmediate(post.gameObject);
            table.Bool("destroyed, it leaves the list", quality.toggledBehaviours.Contains(listed), false);
            DeviceSetup.Instance = null;
            Object.DestroyImmediate(quality.gameObject);

            Object.DestroyImmediate(sprite.gameObject);
            DestroyRegistry(registry);
            Object.DestroyImmediate(rock);
            Object.DestroyImmediate(ground);
            Object.DestroyImmediate(style.gameObject);
            Object.DestroyImmediate(world.gameObject);
            ShadowStyle.Instance = null;
            GroundChunkBuilder.Instance = null;
        }
    }
}
