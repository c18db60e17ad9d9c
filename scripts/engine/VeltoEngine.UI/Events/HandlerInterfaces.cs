namespace VeltoEngine.EventSystems
{
    // Marks every handler interface: components implementing one receive that event when it is sent
    // to their game object.
    public interface IEventSystemHandler
    {
    }

    public interface IPointerEnterHandler : IEventSystemHandler
    {
        void HandlePointerEnter(PointerEventData data);
    }

    public interface IPointerExitHandler : IEventSystemHandler
    {
        void HandlePointerExit(PointerEventData data);
    }

    public interface IPointerDownHandler : IEventSystemHandler
    {
        void HandlePointerDown(PointerEventData data);
    }

    public interface IPointerUpHandler : IEventSystemHandler
    {
        void HandlePointerUp(PointerEventData data);
    }

    public interface IPointerClickHandler : IEventSystemHandler
    {
        void HandlePointerClick(PointerEventData data);
    }

    public interface IInitializePotentialDragHandler : IEventSystemHandler
    {
        void HandleInitializePotentialDrag(PointerEventData data);
    }

    public interface IBeginDragHandler : IEventSystemHandler
    {
        void HandleBeginDrag(PointerEventData data);
    }

    public interface IDragHandler : IEventSystemHandler
    {
        void HandleDrag(PointerEventData data);
    }

    public interface IEndDragHandler : IEventSystemHandler
    {
        void HandleEndDrag(PointerEventData data);
    }

    public interface IDropHandler : IEventSystemHandler
    {
        void HandleDrop(PointerEventData data);
    }

    public interface IScrollHandler : IEventSystemHandler
    {
        void HandleScroll(PointerEventData data);
    }

    public interface IUpdateSelectedHandler : IEventSystemHandler
    {
        void HandleUpdateSelected(BaseEventData data);
    }

    public interface ISelectHandler : IEventSystemHandler
    {
        void HandleSelect(BaseEventData data);
    }

    public interface IDeselectHandler : IEventSystemHandler
    {
        void HandleDeselect(BaseEventData data);
    }

    public interface IMoveHandler : IEventSystemHandler
    {
        void HandleMove(MoveEventData data);
    }

    public interface ISubmitHandler : IEventSystemHandler
    {
        void HandleSubmit(BaseEventData data);
    }

    public interface ICancelHandler : IEventSystemHandler
    {
        void HandleCancel(BaseEventData data);
    }
}
